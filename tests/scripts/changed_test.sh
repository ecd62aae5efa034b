#!/usr/bin/env bash
# changed_sources (scripts/changed.sh), the files the check of each file on
# its own compiles, against a planted history: 45 commits, commit i
# changing src/f<i>.cpp (and a header beside it), a side branch from commit
# 35, and the tag ci-green and the commit .ci/includes-checked names moved
# from case to case.
set -uo pipefail
CHANGED=${1:?usage: changed_test.sh path/to/changed.sh}
. "$CHANGED"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
repo="$WORK/repo"
failures=0

git init -q -b main "$repo"
git -C "$repo" config user.email t@example.invalid
git -C "$repo" config user.name t
mkdir -p "$repo/src"
for i in $(seq 1 45); do
    echo "int f$i();" > "$repo/src/f$i.cpp"
    echo "// $i" > "$repo/src/f$i.h"
    git -C "$repo" add -A
    git -C "$repo" commit -qm "c$i"
    [ "$i" = 30 ] && git -C "$repo" tag c30
    [ "$i" = 35 ] && git -C "$repo" tag c35
    [ "$i" = 40 ] && git -C "$repo" tag c40
done
git -C "$repo" checkout -q -b side c35
echo "int side();" > "$repo/src/side.cpp"
git -C "$repo" add -A
git -C "$repo" commit -qm side
git -C "$repo" checkout -q main

# files FIRST LAST: the expected list for src/fFIRST.cpp .. src/fLAST.cpp.
files() { local i; for i in $(seq "$1" "$2"); do echo "$repo/src/f$i.cpp"; done | sort; }

# expect NAME STATUS EXPECTED [VAR=VALUE...]: changed_sources of the repo.
expect() {
    local name=$1 status=$2 expected=$3 got rc
    shift 3
    got=$(env "$@" bash -c '. "$1"; changed_sources "$2"' _ "$CHANGED" "$repo" | sort)
    rc=${PIPESTATUS[0]}
    if [ "$rc" = "$status" ] && [ "$got" = "$expected" ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name (status $rc, expected $status)"
        diff <(echo "$expected") <(echo "$got") | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

expect "no tag: the last 40 commits" 0 "$(files 6 45)"
expect "a number of commits" 0 "$(files 41 45)" PARTWRIGHT_INCLUDE_CHECK_COMMITS=5
expect "all: every file" 1 "" PARTWRIGHT_INCLUDE_CHECK_COMMITS=all

git -C "$repo" tag ci-green c30
expect "tagged: changed since the tag" 0 "$(files 31 45)"
expect "tagged, and a number of commits: the number" 0 "$(files 44 45)" PARTWRIGHT_INCLUDE_CHECK_COMMITS=2

git -C "$repo" tag -f ci-green side > /dev/null
expect "tag on another branch: since where the two parted" 0 "$(files 36 45)"

# record NAME: .ci/includes-checked names NAME, below a comment.
record() { mkdir -p "$repo/.ci"; printf '# every file checked on its own at\n%s\n' "$1" > "$repo/.ci/includes-checked"; }
rev() { git -C "$repo" rev-parse "$1"; }
git -C "$repo" tag -d ci-green > /dev/null
record "$(rev c30)"
expect "recorded: changed since the recorded commit" 0 "$(files 31 45)"
expect "recorded, and a number of commits: the number" 0 "$(files 44 45)" PARTWRIGHT_INCLUDE_CHECK_COMMITS=2
expect "recorded, and all: every file" 1 "" PARTWRIGHT_INCLUDE_CHECK_COMMITS=all
record "$(rev side)"
expect "recorded commit on another branch: the last 40 commits" 0 "$(files 6 45)"
record 0123456789abcdef0123456789abcdef01234567
expect "recorded commit not in the clone: the last 40 commits" 0 "$(files 6 45)"
record ""
expect "nothing recorded: the last 40 commits" 0 "$(files 6 45)"
git -C "$repo" tag ci-green c30
record "$(rev c35 | cut -c1-12)"
expect "recorded later than the tag: since the recorded commit" 0 "$(files 36 45)"
record "$(rev c35)"
git -C "$repo" tag -f ci-green c40 > /dev/null
expect "tag later than the recorded commit: since the tag" 0 "$(files 41 45)"
git -C "$repo" tag -f ci-green side > /dev/null
record "$(rev c40)"
expect "tag on another branch, recorded later than where they parted: since the recorded commit" 0 "$(files 41 45)"
record "$(rev c30)"
expect "tag on another branch, recorded earlier than where they parted: since there" 0 "$(files 36 45)"
record "$(rev side)"
expect "tag and recorded commit on another branch: since where they parted" 0 "$(files 36 45)"
rm -r "$repo/.ci"

git -C "$repo" tag -f ci-green main > /dev/null
expect "tag on HEAD: nothing" 0 ""
echo "int changed();" >> "$repo/src/f3.cpp"
git -C "$repo" rm -q src/f44.cpp
echo "// changed" >> "$repo/src/f4.h"
expect "tag on HEAD, work tree changed: the changed source file only" 0 "$(files 3 3)"
git -C "$repo" reset -q --hard

git -C "$repo" rm -q src/f45.cpp
git -C "$repo" commit -qm "gone"
git -C "$repo" tag -d ci-green > /dev/null
expect "a removed file is left out" 0 "$(files 6 44)"

mkdir "$WORK/plain"
got=$(changed_sources "$WORK/plain")
rc=$?
if [ $rc = 1 ] && [ -z "$got" ]; then echo "ok: no git checkout: every file"; else
    echo "FAILED: no git checkout (status $rc, '$got')"; failures=$((failures + 1)); fi

[ "$failures" -eq 0 ]
