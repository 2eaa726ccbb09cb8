#!/usr/bin/env bash
# `cpack -G DEB` makes four Debian packages with the right metadata, dated
# by SOURCE_DATE_EPOCH or else the changelog, and the same under any umask:
# tessera, holding the four programs, their manual pages, the README, the
# copyright file and the changelog under /usr and nothing else;
# libtessera1, libtessera-dev and python3-tessera, holding the library, its
# development files and its Python module where Debian puts them, each with
# the copyright file and the changelog. Unpacked with dpkg-deb -x into a
# fresh root, `man` finds the pages there and the packaged programs,
# stripped, list, seal and open the example; the library exports what its
# symbols file lists.
#   package_test.sh BUILD SOURCE VERSION SUMMARY
set -euo pipefail
build=$1 source=$2 version=$3 summary=$4
. "$source/tests/require_tools.sh"
# cpack's DEB generator computes Depends with dpkg-shlibdeps; the checks
# read the package with dpkg-deb and the changelog's date with
# dpkg-parsechangelog, and look at the programs with readelf.
require_tools dpkg dpkg-architecture dpkg-deb dpkg-parsechangelog dpkg-shlibdeps gzip man nm \
  readelf
. "$source/tests/check_installed.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessera-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Makes the package in OUT under UMASK, with the environment's
# SOURCE_DATE_EPOCH; the package and CPack's staging stay in the temporary
# directory.
#   make_package OUT UMASK
arch=$(dpkg --print-architecture)
# A build without the shared library (-DTESSERA_SHARED_LIBRARY=OFF) makes
# neither its package nor the Python module's.
shared=0
grep -qx 'TESSERA_SHARED_LIBRARY:BOOL=ON' "$build/CMakeCache.txt" && shared=1
debs=("tessera_${version}_${arch}.deb" "libtessera-dev_${version}_${arch}.deb")
((!shared)) ||
  debs+=("libtessera1_${version}_${arch}.deb" "python3-tessera_${version}_all.deb")
make_package() {
  (umask "$2" && "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" \
    -B "$1" > "$1.log" 2>&1) || { cat "$1.log"; exit 1; }
  local deb
  for deb in "${debs[@]}"; do
    [ -f "$1/$deb" ] || { ls -l "$1"; cat "$1.log"; exit 1; }
  done
}
# Every member of DEB is dated SECONDS since the epoch.
#   expect_dates DEB SECONDS
expect_dates() {
  local expected dates
  expected=$(TZ=UTC date -d "@$2" '+%Y-%m-%d %H:%M:%S')
  dates=$(TZ=UTC dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --full-time |
    awk '{ print $4, $5 }' | sort -u)
  [ "$dates" = "$expected" ] ||
    { printf '%s: dated\n%s\nnot %s\n' "$1" "$dates" "$expected"; fail=1; }
}

fail=0
# Without a SOURCE_DATE_EPOCH the package is dated by the changelog's newest
# entry, and it is the same package, byte for byte, under another umask.
unset SOURCE_DATE_EPOCH
make_package "$work/out" 022
make_package "$work/out-002" 002
SOURCE_DATE_EPOCH=1234567890 make_package "$work/out-dated" 022
for name in "${debs[@]}"; do
  expect_dates "$work/out/$name" \
    "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Timestamp)"
  cmp "$work/out/$name" "$work/out-002/$name" ||
    { echo "$name made under umask 002 differs"; fail=1; }
  # Directories and programs rwxr-xr-x, every other file rw-r--r--, owned
  # by root.
  modes=$(dpkg-deb -c "$work/out/$name" | awk '
    $2 != "root/root" { print "owner " $2 ": " $6 }
    $1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1 ": " $6 }
    $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print $1 ": " $6 }
    $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print $1 ": " $6 }')
  [ -z "$modes" ] || { printf '%s: unexpected modes:\n%s\n' "$name" "$modes"; fail=1; }
  # A SOURCE_DATE_EPOCH of the caller's dates it instead.
  expect_dates "$work/out-dated/$name" 1234567890
done
deb=$work/out/tessera_${version}_${arch}.deb

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  local value
  value=$(field "$1")
  if [ "$value" != "$2" ]; then
    echo "$1: '$value', expected '$2'"
    fail=1
  fi
}
expect_field Package tessera
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
[ -n "$(field Maintainer)" ] || { echo "no Maintainer"; fail=1; }
description=$(field Description)
[ "${description%%$'\n'*}" = "$summary" ] ||
  { echo "Description: $description"; fail=1; }
[ "$(printf '%s\n' "$description" | wc -l)" -gt 1 ] ||
  { echo "Description has no long text"; fail=1; }
# Computed by dpkg-shlibdeps from what the programs link: the C library at
# least, with a version.
depends=$(field Depends)
[[ "$depends" =~ (^|, )libc6\ \(\>=\ [0-9] ]] ||
  { echo "Depends: '$depends'"; fail=1; }
# Each other package: its name, section, architecture and dependencies, and
# that its description says where the keys are.
#   expect_package DEB SECTION ARCHITECTURE DEPENDS_PATTERN
expect_package() {
  local fields
  deb=$work/out/$1
  fields="$(field Package)_$(field Version)_$(field Architecture).deb $(field Section)"
  [ "$fields" = "$1 $2" ] || { echo "$1: fields say $fields"; fail=1; }
  [[ "$(field Depends)" =~ ^$3$ ]] || { echo "$1: Depends: '$(field Depends)'"; fail=1; }
  [[ "$(field Description | tr -s ' \n' '  ')" == *"record key and key prefix"* ]] ||
    { echo "$1: the description does not name the keys"; fail=1; }
}
if ((shared)); then
# The C library with a version, and whatever else the build links (a
# sanitized build, its sanitizers' runtimes).
expect_package "libtessera1_${version}_${arch}.deb" libs '(.+, )?libc6 \(>= [0-9.]+\)(, .+)?'
expect_package "libtessera-dev_${version}_${arch}.deb" libdevel "libtessera1 \(= $version\)"
expect_package "python3-tessera_${version}_all.deb" python \
  "python3:any, libtessera1 \(= $version\)"
# The library's package refreshes the loader's cache by a trigger, with no
# maintainer script, and ships its symbols file.
lib_deb=$work/out/libtessera1_${version}_${arch}.deb
[ "$(dpkg-deb --ctrl-tarfile "$lib_deb" | tar -t | LC_ALL=C sort | paste -sd ' ')" = \
  "./control ./md5sums ./shlibs ./symbols ./triggers" ] ||
  { echo "libtessera1: control files $(dpkg-deb --ctrl-tarfile "$lib_deb" | tar -t)"; fail=1; }
[ "$(dpkg-deb -I "$lib_deb" triggers)" = "activate-noawait ldconfig" ] ||
  { echo "libtessera1: no ldconfig trigger"; fail=1; }
cmp <(dpkg-deb -I "$lib_deb" symbols) "$source/packaging/libtessera1/symbols" ||
  { echo "libtessera1: the symbols file is not packaging/libtessera1/symbols"; fail=1; }
else
  expect_package "libtessera-dev_${version}_${arch}.deb" libdevel ""
fi
deb=$work/out/tessera_${version}_${arch}.deb

expected="./usr/bin/Tessera
./usr/bin/tessera-check
./usr/bin/tessera-open
./usr/bin/tessera-table
./usr/share/doc/tessera/README.md
./usr/share/doc/tessera/changelog.gz
./usr/share/doc/tessera/copyright
./usr/share/man/man1/Tessera.1.gz
./usr/share/man/man1/tessera-check.1.gz
./usr/share/man/man1/tessera-open.1.gz
./usr/share/man/man1/tessera-table.1.gz"
multiarch=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected_library="./$multiarch/libtessera.so.1
./$multiarch/libtessera.so.1.0.0
./usr/share/doc/libtessera1/changelog.gz
./usr/share/doc/libtessera1/copyright"
expected_development="$(cmake_package_files "./$multiarch")
./$multiarch/libtessera.a
./$multiarch/libtessera.so
./$multiarch/pkgconfig/tessera.pc
./usr/include/tessera.h
./usr/share/doc/libtessera-dev/changelog.gz
./usr/share/doc/libtessera-dev/copyright
./usr/share/man/man3/tessera.3.gz"
expected_python="./usr/lib/python3/dist-packages/tessera.py
./usr/share/doc/python3-tessera/changelog.gz
./usr/share/doc/python3-tessera/copyright"
# Each package alone, then all of them in one root.
#   expect_contents DEB EXPECTED
expect_contents() {
  local packaged
  rm -rf "$work/alone"
  dpkg-deb -x "$work/out/$1" "$work/alone"
  dpkg-deb -x "$work/out/$1" "$work/root"
  packaged=$(cd "$work/alone" && find . ! -type d | LC_ALL=C sort)
  if [ "$packaged" != "$(LC_ALL=C sort <<< "$2")" ]; then
    printf '%s holds:\n%s\nexpected:\n%s\n' "$1" "$packaged" "$2"
    fail=1
  fi
}
expect_contents "tessera_${version}_${arch}.deb" "$expected"
if ((shared)); then
  expect_contents "libtessera1_${version}_${arch}.deb" "$expected_library"
  expect_contents "python3-tessera_${version}_all.deb" "$expected_python"
  "$source/tests/exported_symbols.sh" nm "$work/root/$multiarch/libtessera.so.1.0.0" \
    "$source/packaging/libtessera1/symbols" || fail=1
else
  expected_development=$(grep -v 'libtessera\.so' <<< "$expected_development")
fi
expect_contents "libtessera-dev_${version}_${arch}.deb" "$expected_development"
for name in "${debs[@]}"; do
  doc=${name%%_*}
  [ "$doc" != tessera ] || continue
  cmp "$work/root/usr/share/doc/$doc/copyright" "$work/root/usr/share/doc/tessera/copyright" &&
    cmp "$work/root/usr/share/doc/$doc/changelog.gz" \
      "$work/root/usr/share/doc/tessera/changelog.gz" ||
    { echo "$doc: not the copyright file and changelog of tessera"; fail=1; }
done
# Stripped as dh_strip strips: no symbols, no debugging sections, and no
# .comment or .note sections.
for program in "$work"/root/usr/bin/*; do
  sections=$(readelf -SW "$program" |
    grep -oE ' \.(symtab|debug_[a-z_]*|comment|note) ' | tr -s ' \n' ' ' || true)
  [ -z "$sections" ] ||
    { echo "$(basename "$program") is not stripped:$sections"; fail=1; }
done
check_docs "$work/root/usr/share/doc/tessera" || fail=1
check_man "$work/root/usr/bin" "$work/root/usr/share/man" || fail=1
[ "$fail" = 0 ] || { dpkg-deb -I "$deb"; exit 1; }

cd "$work"
check_programs "$work/root/usr/bin" "$work"
echo "$(basename "$deb"): metadata and contents as expected;" \
  "the packaged programs list, seal and open $example_gtk"
