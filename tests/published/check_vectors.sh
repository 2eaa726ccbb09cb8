#!/usr/bin/env bash
# Makes the published vectors again and compares them, file by file and
# byte for byte, with the committed set. A change that seals other bytes
# for the same inputs (or prints other words, or reads a table otherwise)
# fails here: every reader built on the published set would break.
#   tests/published/check_vectors.sh MAKE_VECTORS COMMITTED_DIR WORK_DIR
set -euo pipefail

make_vectors=$1 committed=$2 made=$3
rm -rf "$made"
"$make_vectors" "$made"

if ! diff -r --brief "$committed" "$made"; then
  echo
  if ! cmp -s "$committed/manifest.json" "$made/manifest.json"; then
    echo "The manifest differs (committed, then made now):"
    diff -u "$committed/manifest.json" "$made/manifest.json" | head -60 || true
  fi
  echo
  echo "The vectors above are not what this build makes. If the change is"
  echo "meant to alter what Tessera seals, prints or reads, every reader of"
  echo "these formats breaks with it: make the set again (scripts/make-vectors)"
  echo "and commit it with the change."
  exit 1
fi
echo "published vectors: $(find "$made" -type f | wc -l) files made again, byte for byte"
