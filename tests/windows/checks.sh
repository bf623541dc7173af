# The check helpers of the Windows test scripts (sourced): each check prints
# "ok" or "FAIL" with its description and the failures are counted.
failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() { # description, command...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
