# Sourced by the packaging tests (manual pages, changelog, install, Debian
# package), whose tools a distribution other than Debian may not have.
#   require_tools TOOL...
# exits with status 77, which CTest reports as a skip (SKIP_RETURN_CODE),
# naming the tools it did not find on the PATH; the test's own checks run
# only where all are there. `ctest -LE packaging` leaves these tests out.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "skipped: this test needs ${missing[*]}, not found on the PATH"
    exit 77
  fi
}
