#!/usr/bin/env bash
# A GUI test program runs though another display server already has its
# display number: the test holds the number with a server of its own, then
# runs a program with the command that ctest runs GUI test programs with.
# usage: display_taken_test.sh NUMBER COMMAND...  (COMMAND: the command
# before the program's path, for display NUMBER)
set -uo pipefail
number=${1:?usage: display_taken_test.sh NUMBER COMMAND...}
shift
WORK=$(mktemp -d)
held=
trap '[ -n "$held" ] && kill "$held" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT

Xvfb ":$number" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
held=$!
# Up until the server is ready, or until it ends because the number was
# taken already (as good for this test). Only a fault takes a minute.
for _ in $(seq 600); do
    [ -S "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$held" 2>/dev/null || held=
    [ -z "$held" ] && break
    sleep 0.1
done
if [ ! -e "/tmp/.X$number-lock" ]; then
    echo "FAIL: display :$number could not be held"; cat "$WORK/xvfb.log"; exit 1
fi

"$@" sh -c 'printf "%s\n" "$DISPLAY"' >"$WORK/out" 2>"$WORK/err"
rc=$?
if [ "$rc" != 0 ]; then
    echo "FAIL: the program did not run while display :$number was taken (exit $rc)"
    cat "$WORK/err"
    exit 1
fi
shown=$(cat "$WORK/out")
if [ -z "$shown" ] || [ "$shown" = ":$number" ]; then
    echo "FAIL: the program ran on display '$shown', not on a free one"
    exit 1
fi
echo "ok: display :$number taken, the program ran on $shown"
