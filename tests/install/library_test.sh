#!/usr/bin/env bash
# libtessera as another project uses it: `cmake --install` into a fresh
# prefix, then tests/install/consumer.c, built outside the tree against the
# installed library through find_package(Tessera) and through pkg-config,
# each linked to the shared and to the static library, seals the example's
# values to the bytes the installed Tessera wrote, opens them and gets each
# failure as its status; consumer.py does the same with the installed
# module, where there is one. The installed programs do not load the
# library: they are linked to it statically.
#   library_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
. "$source/tests/require_tools.sh"
require_tools "${CC:-cc}" pkg-config readelf
cmake=${CMAKE:-cmake}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessera-library-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
libdir=$(dirname "$(find "$prefix" -name 'libtessera.so.1' -print -quit)")
[ -d "$libdir" ] || { echo "no libtessera.so.1 installed"; exit 1; }

gtk=$build/example/example.gtk
bump=$source/example/example.bump
"$prefix/bin/Tessera" "$gtk" "$bump" "$work/tessera.qel"
for program in "$prefix"/bin/*; do
  if readelf -d "$program" | grep -q 'NEEDED.*libtessera'; then
    echo "$(basename "$program") loads libtessera; it must be linked statically"
    exit 1
  fi
done

fail=0
# Runs the consumer PROGRAM, which must load libtessera.so.1 from the
# prefix if SHARED is yes and not at all if no.
#   run_consumer NAME PROGRAM SHARED
run_consumer() {
  local name=$1 program=$2 shared=$3 out
  if readelf -d "$program" | grep -q 'NEEDED.*\[libtessera\.so\.1\]'; then
    [ "$shared" = yes ] || { echo "$name: loads libtessera.so.1"; fail=1; return; }
  else
    [ "$shared" = no ] || { echo "$name: does not load libtessera.so.1"; fail=1; return; }
  fi
  if out=$(LD_LIBRARY_PATH=$libdir "$program" "$gtk" "$bump" "$work/tessera.qel" "$work"); then
    echo "$name: $out"
  else
    printf '%s:\n%s\n' "$name" "$out"
    fail=1
  fi
}

# Through find_package, as a CMake project finds an installed package.
for linking in shared static; do
  static=OFF
  [ "$linking" = shared ] || static=ON
  dir=$work/cmake-$linking
  if "$cmake" -S "$source/tests/install" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCONSUMER_STATIC=$static > "$dir.log" 2>&1 && "$cmake" --build "$dir" >> "$dir.log" 2>&1; then
    run_consumer "find_package, $linking" "$dir/consumer" "$([ $static = OFF ] && echo yes || echo no)"
  else
    cat "$dir.log"
    fail=1
  fi
done

# Through pkg-config, found by PKG_CONFIG_PATH alone.
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion tessera)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  { echo "pkg-config --modversion tessera: $(pkg-config --modversion tessera)"; fail=1; }
# shellcheck disable=SC2046 # pkg-config's flags are words
"${CC:-cc}" -std=c99 -pedantic -Wall -Werror $(pkg-config --cflags tessera) \
  -o "$work/pc-shared" "$source/tests/install/consumer.c" $(pkg-config --libs tessera) &&
  run_consumer "pkg-config, shared" "$work/pc-shared" yes || fail=1
# A linker takes the shared library where both are; -Bstatic asks for the
# static one. TESSERA_STATIC matters on Windows alone (no dllimport).
# shellcheck disable=SC2046
"${CC:-cc}" -std=c99 -pedantic -Wall -Werror -DTESSERA_STATIC \
  $(pkg-config --cflags --static tessera) -o "$work/pc-static" \
  "$source/tests/install/consumer.c" \
  -Wl,-Bstatic $(pkg-config --libs --static tessera) -Wl,-Bdynamic &&
  run_consumer "pkg-config, static" "$work/pc-static" no || fail=1

# The installed module, with Debian's python3 (another one first on the
# PATH may lack Debian's packages), found by PYTHONPATH; it finds the
# library by the loader's search, as the installed one does.
module=$(find "$prefix" -name tessera.py -print -quit)
if [ -z "$module" ]; then
  echo "no Python module installed: the Python consumer is not run"
elif [ ! -x /usr/bin/python3 ]; then
  echo "no /usr/bin/python3: the Python consumer is not run"
elif out=$(env -u TESSERA_LIBRARY PYTHONPATH="$(dirname "$module")" LD_LIBRARY_PATH="$libdir" \
  /usr/bin/python3 -B "$source/tests/install/consumer.py" "$gtk" "$bump" "$work/tessera.qel" "$work"); then
  echo "$out"
else
  echo "$out"
  fail=1
fi
exit "$fail"
