#!/usr/bin/env bash
# `cmake --install` into a fresh prefix installs the four programs, their
# manual pages (which `man` finds there), the README, the copyright file and
# the changelog, libtessera's files and each package's copyright file and
# changelog, and nothing else; the installed programs list, seal and open
# the example.
#   install_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
. "$source/tests/require_tools.sh"
require_tools gzip man
. "$source/tests/check_installed.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessera-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" > "$work/install.log" ||
  { cat "$work/install.log"; exit 1; }

# The library's files (tests/install/library_test.sh uses them) lie in the
# build's libdir, lib/<triplet> on Debian.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
expected="./bin/Tessera
./bin/tessera-check
./bin/tessera-open
./bin/tessera-table
./include/tessera.h
$(cmake_package_files "./$libdir")
./$libdir/libtessera.a
./$libdir/libtessera.so
./$libdir/libtessera.so.1
./$libdir/libtessera.so.1.0.0
./$libdir/pkgconfig/tessera.pc
./lib/python3/dist-packages/tessera.py
./share/doc/libtessera-dev/changelog.gz
./share/doc/libtessera-dev/copyright
./share/doc/libtessera1/changelog.gz
./share/doc/libtessera1/copyright
./share/doc/python3-tessera/changelog.gz
./share/doc/python3-tessera/copyright
./share/doc/tessera/README.md
./share/doc/tessera/changelog.gz
./share/doc/tessera/copyright
./share/man/man1/Tessera.1.gz
./share/man/man1/tessera-check.1.gz
./share/man/man1/tessera-open.1.gz
./share/man/man1/tessera-table.1.gz
./share/man/man3/tessera.3.gz"
# A build without the shared library (-DTESSERA_SHARED_LIBRARY=OFF) has
# neither it nor the Python module over it.
if ! grep -qx 'TESSERA_SHARED_LIBRARY:BOOL=ON' "$build/CMakeCache.txt"; then
  expected=$(grep -vE 'libtessera\.so|python3|libtessera1/' <<< "$expected")
fi
expected=$(LC_ALL=C sort <<< "$expected")
installed=$(cd "$prefix" && find . ! -type d | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected"
  exit 1
fi
check_docs "$prefix/share/doc/tessera"
check_man "$prefix/bin" "$prefix/share/man"
[ -x "$prefix/bin/Tessera" ] && [ -x "$prefix/bin/tessera-open" ] &&
  [ -x "$prefix/bin/tessera-table" ] && [ -x "$prefix/bin/tessera-check" ]

cd "$work"
check_programs "$prefix/bin" "$work"
echo "installed programs list, check, seal and open $example_gtk"
