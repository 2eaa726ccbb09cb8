#!/usr/bin/env bash
# How a build gets its keys, on small build trees of its own (configured,
# and only two of them built):
# - a malformed key, given with -D or in a keys file, stops the configure
#   step with a message that names the variable or the file and line and
#   says what is wrong, and no run of the value's digits stands in the
#   output, the cache or any text file of the tree;
# - with -D keys, a keys file or none (keys generated for the tree), under
#   umask 022 and 000: the cache holds no key, the output shows none, every
#   text file of the tree that holds one is readable by its owner alone, in
#   a directory only its owner can enter, and a re-configure keeps the keys
#   and the header as they were; a keys file that others can read draws one
#   warning, and a changed keys file configures the build again;
# - two trees given no keys get different keys: what one seals, the other's
#   tessera-open refuses; the first configure says where the keys are, and
#   a re-configure says no more, keeps them and rebuilds nothing.
#   keys_test.sh SOURCE [CMAKE_ARGS...]   (the compiler of the calling build)
set -euo pipefail
source=$1
shift
compiler=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tessera-keys-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
problem() {
  echo "FAILED: $*"
  fail=1
}

# configure TREE OUT [CMAKE_ARGS...]: configures TREE, output in OUT;
# returns cmake's status.
configure() {
  local tree=$1 out=$2
  shift 2
  "${CMAKE:-cmake}" -S "$source" -B "$work/$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESSERA_TESTS=OFF -DTESSERA_EXAMPLE=ON -DTESSERA_HARDENING=OFF \
    "${compiler[@]}" "$@" > "$out" 2>&1
}

# runs_of PATTERNS VALUE...: writes to PATTERNS every run of 8 characters of
# each VALUE, and each run of 4 bytes as the generated header writes them
# ("0x01, 0x23, 0x45, 0x67").
runs_of() {
  local patterns=$1 value n
  shift
  : > "$patterns"
  for value; do
    value=${value,,}
    for ((n = 0; n + 8 <= ${#value}; n++)); do
      echo "${value:n:8}"
    done
    for ((n = 0; n + 8 <= ${#value}; n += 2)); do
      echo "0x${value:n:2}, 0x${value:n+2:2}, 0x${value:n+4:2}, 0x${value:n+6:2}"
    done
  done >> "$patterns"
}
# holding PATTERNS PATH...: the text files under PATH that hold one.
holding() {
  local patterns=$1
  shift
  grep -rilIF -f "$patterns" -- "$@" || true
}
# key_of FILE NAME: the value of NAME in the keys file FILE.
key_of() { sed -n "s/^$2 = //p" "$1"; }

record=5b0e8c3f71a94d2e86f0b7c1d3e5a792
prefix=e1c7a30f5d9b2846c0f8e6d4b2a09713

# A tree configured once, with good keys of its own, for the malformed rows.
good=$work/good.keys
(umask 077 && printf 'record_key = %s\nkey_prefix = %s\n' \
  0f1e2d3c4b5a69788796a5b4c3d2e1f0 a0b1c2d3e4f5061728394a5b6c7d8e9f > "$good")
configure malformed "$work/malformed-first.out" -DTESSERA_KEYS_FILE="$good" ||
  { cat "$work/malformed-first.out"; exit 1; }

# Each row: its name, the text of a keys file (none: -D alone), the -D
# arguments, and what the message must say (FILE stands for the keys
# file's path).
rows=(
  "-D key too long||-DTESSERA_RECORD_KEY=${record}5 -DTESSERA_KEY_PREFIX=$prefix|TESSERA_RECORD_KEY is not a key: it is 33 hex digits long, not 32"
  "-D key with a stray character||-DTESSERA_RECORD_KEY=$record -DTESSERA_KEY_PREFIX=${prefix:0:8}x${prefix:9}|TESSERA_KEY_PREFIX is not a key: character 9 of its 32 is not a hex digit"
  "-D key alone||-DTESSERA_RECORD_KEY=$record|TESSERA_RECORD_KEY was given alone"
  "file, key too short|# keys\n\nrecord_key = ${record:0:31}\nkey_prefix = $prefix\n||FILE:3: record_key is not a key: it is 31 hex digits long, not 32"
  "file, key with a stray character|record_key = $record\nkey_prefix = ${prefix:0:16} ${prefix:16}\n||FILE:2: key_prefix is not a key: character 17 of its 33 is not a hex digit"
  "file, misspelt name|record_key = $record\n  # a comment\nkey-prefix = $prefix\n||FILE:3: not a comment, nor"
  "file, key given twice|record_key = $record\nkey_prefix = $prefix\nrecord_key = $record\n||FILE:3: record_key again (first on line 1)"
  "file, key missing|record_key = $record\n||FILE: no key_prefix line"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name text args expected <<< "$row"
  out="$work/malformed.out"
  file="$work/bad.keys"
  read -ra arguments <<< "$args"
  if [ -n "$text" ]; then
    (umask 077 && printf "$text" > "$file")
    arguments+=(-DTESSERA_KEYS_FILE="$file")
  fi
  expected=${expected//FILE/$file}
  if configure malformed "$out" "${arguments[@]}"; then
    problem "$name: the configure step went on"
  fi
  # The message may be wrapped: compare with the lines joined.
  grep -qF -- "$expected" <<< "$(sed 's/^ *//' "$out" | tr '\n' ' ')" ||
    problem "$name: no '$expected' in: $(cat "$out")"
  runs_of "$work/runs" "$record" "$prefix"
  found=$(holding "$work/runs" "$out" "$work/malformed/CMakeCache.txt" \
    "$work/malformed/CMakeFiles")
  [ -z "$found" ] || problem "$name: the value's digits stand in $found"
done

# Each row: name, umask, source (-D, file or none).
for row in "-D 022 -D" "-D 000 -D" "file 022 file" "file 000 file" \
  "generated 022 none" "generated 000 none"; do
  read -r name mask source_of_keys <<< "$row"
  name="$name, umask $mask"
  tree="kept-$source_of_keys-$mask"
  out="$work/$tree.out"
  arguments=()
  case $source_of_keys in
    -D) arguments=(-DTESSERA_RECORD_KEY="${record^^}" -DTESSERA_KEY_PREFIX="$prefix") ;;
    file)
      keys="$work/$tree.keys"
      (umask 077 && printf '# site keys\nrecord_key = %s\r\nkey_prefix = %s\n' \
        "$record" "$prefix" > "$keys")
      arguments=(-DTESSERA_KEYS_FILE="$keys") ;;
  esac
  (umask "$mask" && configure "$tree" "$out" "${arguments[@]}") ||
    { problem "$name: configuring: $(cat "$out")"; continue; }
  dir="$work/$tree"
  expected_record=$record expected_prefix=$prefix
  if [ "$source_of_keys" = none ]; then
    expected_record=$(key_of "$dir/keys/generated.keys" record_key)
    expected_prefix=$(key_of "$dir/keys/generated.keys" key_prefix)
    [[ "$expected_record$expected_prefix" =~ ^[0-9a-f]{64}$ ]] ||
      problem "$name: no keys generated"
  fi
  runs_of "$work/runs" "$expected_record" "$expected_prefix"
  r=$expected_record
  grep -qiF "0x${r:0:2}, 0x${r:2:2}, 0x${r:4:2}, 0x${r:6:2}" "$dir/keys/tessera_keys.h" ||
    problem "$name: the header does not hold the keys"
  [ -z "$(holding "$work/runs" "$out" "$dir/CMakeCache.txt")" ] ||
    problem "$name: a key stands in the output or the cache"
  if [ "$source_of_keys" = file ] && grep -q 'others than its owner' "$out"; then
    problem "$name: a warning for a keys file of mode 600"
  fi
  cp -p "$dir/keys/tessera_keys.h" "$work/header"
  (umask "$mask" && configure "$tree" "$out.again") ||
    problem "$name: re-configuring: $(cat "$out.again")"
  cmp -s "$dir/keys/tessera_keys.h" "$work/header" ||
    problem "$name: a re-configure changed the keys"
  [ "$dir/keys/tessera_keys.h" -nt "$work/header" ] &&
    problem "$name: a re-configure rewrote the header"
  [ -z "$(holding "$work/runs" "$out.again" "$dir/CMakeCache.txt")" ] ||
    problem "$name: a key stands in the output or the cache after a re-configure"
  [ "$(stat -c %a "$dir/keys")" = 700 ] ||
    problem "$name: keys/ is $(stat -c %a "$dir/keys")"
  while read -r file; do
    [ "$(stat -c %a "$file")" = 600 ] || problem "$name: $file holds a key and is $(stat -c %a "$file")"
  done < <(holding "$work/runs" "$dir")
done

# A keys file others can read draws one warning, every time; a changed keys
# file configures the build again.
tree=$work/kept-file-022
keys=$work/kept-file-022.keys
chmod 644 "$keys"
configure kept-file-022 "$work/shared.out" || problem "a shared keys file: $(cat "$work/shared.out")"
warnings=$(sed 's/^ *//' "$work/shared.out" | tr '\n' ' ' |
  grep -oF "the keys file $keys can be read or changed by others" | wc -l)
[ "$warnings" = 1 ] ||
  problem "a shared keys file: not one warning: $(cat "$work/shared.out")"
chmod 600 "$keys"
printf 'record_key = %s\nkey_prefix = %s\n' "$prefix" "$record" > "$keys"
ninja -C "$tree" build.ninja > "$work/rerun.out" 2>&1 || problem "re-running: $(cat "$work/rerun.out")"
grep -qF "0x${prefix:0:2}, 0x${prefix:2:2}" "$tree/keys/tessera_keys.h" ||
  problem "a changed keys file did not reach the header"

# Two trees given no keys: build one's Tessera, tessera-open and example,
# and the other's Tessera and example.
one=$work/kept-none-022 other=$work/kept-none-000
grep -qF "$one/keys/generated.keys" "$work/kept-none-022.out" &&
  grep -qF "Files sealed by this build open only with programs built with these same" \
    "$work/kept-none-022.out" ||
  problem "the first configure does not say where the generated keys are: $(cat "$work/kept-none-022.out")"
! grep -q "Files sealed by this build" "$work/kept-none-022.out.again" ||
  problem "a re-configure told of generating keys again"
cmp -s "$one/keys/generated.keys" "$other/keys/generated.keys" &&
  problem "two trees got the same keys"
(umask 022 && "${CMAKE:-cmake}" --build "$one" --target Tessera tessera-open example > "$work/one.log" 2>&1) ||
  problem "building $one: $(tail -20 "$work/one.log")"
(umask 000 && "${CMAKE:-cmake}" --build "$other" --target Tessera example > "$work/other.log" 2>&1) ||
  problem "building $other: $(tail -20 "$work/other.log")"
bump=$source/example/example.bump
"$one/Tessera" "$one/example/example.gtk" "$bump" "$work/one.qel" || problem "sealing in $one"
"$other/Tessera" "$other/example/example.gtk" "$bump" "$work/other.qel" ||
  problem "sealing in $other"
"$one/tessera-open" "$one/example/example.gtk" "$work/one.qel" > "$work/open.out" ||
  problem "$one's tessera-open refused what its Tessera sealed: $(cat "$work/open.out")"
# Under another record_key the table itself reads as another (most likely
# too long); whatever the message, it is one line naming a file, status 1.
status=0
"$one/tessera-open" "$other/example/example.gtk" "$work/other.qel" > "$work/open.out" || status=$?
[ "$status" = 1 ] && [ "$(wc -l < "$work/open.out")" = 1 ] &&
  grep -qE " ($other/example/example.gtk|$work/other.qel)\$" "$work/open.out" ||
  problem "$one's tessera-open on what $other sealed: status $status, $(cat "$work/open.out")"
"$one/tessera-open" --version | grep -qx 'keys [0-9a-f]\{8\}, generated for its build tree' ||
  problem "tessera-open --version: $("$one/tessera-open" --version)"
configure kept-none-022 "$work/one-again.out" || problem "re-configuring $one"
ninja -C "$one" -n Tessera tessera-open example | grep -q 'no work to do' ||
  problem "a re-configure made work: $(ninja -C "$one" -n Tessera tessera-open example)"
runs_of "$work/runs" "$(key_of "$one/keys/generated.keys" record_key)" \
  "$(key_of "$one/keys/generated.keys" key_prefix)"
[ -z "$(holding "$work/runs" "$work/one.log" "$work/one-again.out")" ] ||
  problem "a key stands in the build's output"
while read -r file; do
  [ "$(stat -c %a "$file")" = 600 ] || problem "built: $file holds a key and is $(stat -c %a "$file")"
done < <(holding "$work/runs" "$one")

[ "$fail" = 0 ] && echo "keys: every source, malformed or not, kept out of the cache, the output and others' reach"
exit "$fail"
