# On Debian the libraries go to lib/<triplet> under any prefix, as Debian's
# multiarch layout asks of its packages (made under /usr whatever the build's
# prefix); the loader, pkg-config and find_package search there under
# /usr/local too. GNUInstallDirs alone does so for the prefix /usr only.
# Included before anything that includes GNUInstallDirs (GoogleTest built
# from its sources does), which would fix it to lib.
# The triplet is the compiler's; some (clang with libc++) tell CMake none,
# and then a native build asks dpkg.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND EXISTS /etc/debian_version AND NOT WIN32)
  set(multiarch "${CMAKE_LIBRARY_ARCHITECTURE}")
  find_program(TESSERA_DPKG_ARCHITECTURE dpkg-architecture)
  mark_as_advanced(TESSERA_DPKG_ARCHITECTURE)
  if(NOT multiarch AND NOT CMAKE_CROSSCOMPILING AND TESSERA_DPKG_ARCHITECTURE)
    execute_process(COMMAND ${TESSERA_DPKG_ARCHITECTURE} -qDEB_HOST_MULTIARCH
      OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(multiarch)
    set(CMAKE_INSTALL_LIBDIR lib/${multiarch} CACHE PATH "Object code libraries (LIBDIR)")
  endif()
endif()
