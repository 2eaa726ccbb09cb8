# Cross build for aarch64 Linux with Debian's crossbuild-essential-arm64
# (aarch64-linux-gnu-g++), run under qemu-user by scripts/cross-check.
# Written as CMake's own documentation shows a toolchain file, and as a user
# would: no package mode and no emulator. Host headers and packages must
# not reach such a build; the tool alone needs nothing but the compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
