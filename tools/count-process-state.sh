#!/usr/bin/env bash
# Counts the process-wide mutable state in src: the variables that live
# for the whole process and keep a value from one call to the next.
#   - namespace-scope variables (written unindented, as every file here
#     writes its anonymous namespace), but for constants;
#   - static variables of a function and static data members, but for
#     constants;
#   - thread_local variables.
# A static member defined outside its class (Type Class::name = ...) is
# counted once, at its declaration. The count reads the source, so any
# commit can be counted without building it.
#
#     tools/count-process-state.sh [COMMIT] [--list]
#
# COMMIT defaults to the work tree; --list prints each declaration counted,
# tagged "ns", "static" or "thread", with its file.
set -euo pipefail
cd "$(dirname "$0")/.."

commit=()
list=0
for arg in "$@"; do
    case "$arg" in
        --list) list=1 ;;
        *) commit=("$(git rev-parse --verify "$arg^{commit}")") ;;
    esac
done

source_grep() {
    git grep -E "$1" "${commit[@]}" -- 'src/*.cpp' 'src/*.h' | sed -E 's/^[0-9a-f]+://'
}

constants='(const|constexpr|inline const|inline constexpr|static const|static constexpr|static inline constexpr)[ &*]'
{
    source_grep '^(static |inline )?[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&]+[A-Za-z_][A-Za-z0-9_]*( ?\{[^}]*\}| = [^(]*| ?\([^)]*\))?;' |
        grep -v -E "^[^:]+:(using|typedef|return|class|struct|enum|namespace|extern|template|friend|thread_local|static thread_local|$constants)" |
        grep -v -E '^[^:]+:[^=]*\([^)]*\)\s*(const)?\s*;' |
        sed 's/^/ns /'
    source_grep '^\s+static\s' |
        grep -v -E 'static_cast|static_assert' |
        grep -v -E "^[^:]+:\s*$constants" |
        grep -v -E '^[^:]+:\s*static [^=;{]*\(' |
        sed 's/^/static /'
    source_grep '^\s*(static )?thread_local ' | sed 's/^/thread /'
} > "${TMPDIR:-/tmp}/process-state.$$"
trap 'rm -f "${TMPDIR:-/tmp}/process-state.$$"' EXIT

if [ "$list" = 1 ]; then
    cat "${TMPDIR:-/tmp}/process-state.$$"
fi
wc -l < "${TMPDIR:-/tmp}/process-state.$$"
