# Sourced by the command-line test scripts: a temporary folder $tmp removed at exit, and
# fail MESSAGE, which prints the message and counts it in $failures.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
