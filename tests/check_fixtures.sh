#!/usr/bin/env bash
# tessera-check against Tessera on every fixed end-to-end case
# (tests/fixtures/make_fixtures.cpp): its exit status must be Tessera's,
# and where Tessera printed a message, tessera-check must print the same
# words, unless the failure is the qel file's own ("Couldn't open" or
# "Couldn't write to" naming the third path), which a check that writes
# nothing cannot foresee. Cases of another argument count than Tessera's
# three paths are Tessera's usage cases and have no counterpart.
#   tests/check_fixtures.sh MAKE_FIXTURES TESSERA_CHECK [WRAPPER...]
set -euo pipefail

make_fixtures=$1 check=$(realpath "$2")
shift 2
wrapper=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_fixtures" "$work/cases" > /dev/null

compared=0 foreseen_not=0 failed=0
for case_dir in "$work"/cases/*/; do
  name=$(basename "$case_dir")
  mapfile -t args < "$case_dir/args"
  ((${#args[@]} == 3)) || continue
  expected_status=$(cat "$case_dir/expect-status")
  expected_message=$(cat "$case_dir/expect-stdout")
  qel=${args[2]}
  if [ "$expected_message" = "Couldn't open $qel" ] ||
    [ "$expected_message" = "Couldn't write to $qel" ]; then
    foreseen_not=$((foreseen_not + 1))
    continue
  fi
  status=0
  out=$(cd "$case_dir" && exec "${wrapper[@]}" "$check" "${args[0]}" "${args[1]}" 2>&1) ||
    status=$?
  problems=()
  [ "$status" = "$expected_status" ] ||
    problems+=("status $status where Tessera's is $expected_status")
  if [ -n "$expected_message" ]; then
    grep -qF -- "$expected_message" <<< "$out" ||
      problems+=("Tessera's message \"$expected_message\" not among its lines")
  fi
  if ((${#problems[@]})); then
    failed=$((failed + 1))
    echo "FAILED $name: ${problems[*]}"
    echo "$out" | head -5 | sed 's/^/  | /'
  fi
  compared=$((compared + 1))
done
echo "tessera-check against Tessera: $compared cases compared, $failed failed," \
  "$foreseen_not left out (the qel file's own failures)"
((failed == 0 && compared > 0))
