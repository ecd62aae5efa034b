#!/usr/bin/env bash
# install_missing_packages (scripts/deps.sh) against stand-ins of dpkg-query,
# apt-get, sudo and id first on the PATH: nothing here touches the machine's
# own packages. Each stand-in records its calls in $CALLS.
set -uo pipefail
DEPS=${1:?usage: deps_test.sh path/to/deps.sh}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
passes=0

# stand_ins INSTALLED_PACKAGES UID APT_INSTALL_STATUS: a fresh bin folder.
stand_ins() {
    local bin="$WORK/bin"
    rm -rf "$bin" "$WORK/calls"
    mkdir -p "$bin" "$WORK/calls"
    export CALLS="$WORK/calls/log" INSTALLED="$1" STANDIN_UID="$2" APT_INSTALL_STATUS="$3"
    : > "$CALLS"
    cat > "$bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
# As dpkg-query -W does: a line for each installed package asked for, a
# complaint on stderr for each unknown one, and status 1 if any was unknown.
echo "dpkg-query $*" >> "$CALLS"
status=0
for a in "$@"; do
    case "$a" in -*) continue ;; esac
    if [[ " $INSTALLED " == *" $a "* ]]; then
        echo "$a install ok installed"
    elif [[ " ${REMOVED:-} " == *" $a "* ]]; then
        echo "$a deinstall ok config-files"
    else
        echo "dpkg-query: no packages found matching $a" >&2
        status=1
    fi
done
exit $status
SH
    cat > "$bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "apt-get $*" >> "$CALLS"
[[ " $* " == *" install "* ]] && exit "$APT_INSTALL_STATUS"
exit 0
SH
    cat > "$bin/sudo" <<'SH'
#!/usr/bin/env bash
echo "sudo $1" >> "$CALLS"
exec "$@"
SH
    cat > "$bin/id" <<'SH'
#!/usr/bin/env bash
echo "$STANDIN_UID"
SH
    chmod +x "$bin"/*
}

# run_case NAME: runs install_missing_packages as the scripts do (set -euo
# pipefail, sourced), keeping its status and output.
run_case() {
    REMOVED=${REMOVED:-} PATH="$WORK/bin:$PATH" bash -c 'set -euo pipefail; . "$1"; PARTWRIGHT_PACKAGES="pa pb pc"; install_missing_packages' \
        _ "$DEPS" > "$WORK/out" 2>&1
    status=$?
}

check() { # DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAILED: $what"
        echo "  calls:"; sed 's/^/    /' "$CALLS"
        echo "  output:"; sed 's/^/    /' "$WORK/out"
        failures=$((failures + 1))
    fi
}
calls_matching() { grep -c -- "$1" "$CALLS"; }

# One package unknown to dpkg, as root.
stand_ins "pa pc" 0 0
run_case
check "one missing: returns 0" test "$status" -eq 0
check "one missing: dpkg-query asked once" test "$(calls_matching '^dpkg-query')" -eq 1
check "one missing: apt-get update once" test "$(calls_matching '^apt-get update')" -eq 1
check "one missing: install names exactly it" grep -qE '^apt-get install .*--no-install-recommends pb$' "$CALLS"
check "one missing, root: no sudo" test "$(calls_matching '^sudo')" -eq 0

# One removed with its configuration kept counts as missing too.
stand_ins "pa pc" 0 0
REMOVED="pb" run_case
check "removed, configuration kept: installed again" grep -qE '^apt-get install .*--no-install-recommends pb$' "$CALLS"

# None installed.
stand_ins "" 0 0
run_case
check "none installed: all three installed at once" grep -qE '^apt-get install .* pa pb pc$' "$CALLS"
check "none installed: returns 0" test "$status" -eq 0

# Every package installed.
stand_ins "pa pb pc" 0 0
run_case
check "all installed: returns 0" test "$status" -eq 0
check "all installed: no apt-get call" test "$(calls_matching '^apt-get')" -eq 0

# Not root: sudo runs apt-get.
stand_ins "pa" 1000 0
run_case
check "not root: returns 0" test "$status" -eq 0
check "not root: update through sudo" grep -q '^sudo apt-get' "$CALLS"
check "not root: both apt-get calls through sudo" test "$(calls_matching '^sudo apt-get')" -eq 2

# apt-get install fails: our own message and a non-zero status.
stand_ins "pa" 0 100
run_case
check "install fails: non-zero status" test "$status" -ne 0
check "install fails: says which step and what to do" grep -q 'apt-get install of pb pc failed (run as root or with sudo' "$WORK/out"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
