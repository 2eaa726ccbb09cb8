#!/usr/bin/env bash
# The shared library exports exactly the functions of the committed symbols
# file (packaging/libtessera1/symbols, Debian's format, which the library's
# package ships): every other name is hidden, and none is missing.
#   exported_symbols.sh NM LIBRARY SYMBOLS
set -euo pipefail
nm=$1 library=$2 symbols=$3
exported=$("$nm" -D --defined-only --format=posix "$library" | awk '{ print $1 }' | LC_ALL=C sort)
listed=$(sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$symbols" | LC_ALL=C sort)
[ -n "$listed" ] || { echo "$symbols lists no symbol"; exit 1; }
if [ "$exported" != "$listed" ]; then
  echo "$(basename "$library") exports what $symbols does not list (>), or not what it lists (<):"
  diff <(printf '%s\n' "$listed") <(printf '%s\n' "$exported") || true
  exit 1
fi
echo "$(basename "$library") exports the $(wc -l <<< "$listed") functions listed, nothing else"
