# Sourced by scripts/test: which C++ source files the check of each file on
# its own (cmake/includecheck.cmake) compiles.
#
# changed_sources ROOT: prints the C++ source files of the checkout ROOT
# that changed, one absolute path a line, and returns 0; returns 1 (and
# prints nothing) when every file is to be checked: when
# PARTWRIGHT_INCLUDE_CHECK_COMMITS is "all" or ROOT is no git checkout.
# Changed means, first that applies:
#   - changed by the last PARTWRIGHT_INCLUDE_CHECK_COMMITS commits, when set;
#   - changed since the later of two bases, each when there is one: the
#     commit tagged ci-green (the last commit CI passed; from where this
#     line of history left it, when it is no ancestor) and the commit
#     .ci/includes-checked names (one at which every file was checked on
#     its own; only when it is an ancestor of HEAD);
#   - changed by the last 40 commits;
# and in every case changed in the work tree. A file that no longer exists
# is left out.
changed_sources() {
    local root=$1 commits=${PARTWRIGHT_INCLUDE_CHECK_COMMITS:-} base="" checked=""
    [ "$commits" = all ] && return 1
    git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || return 1
    if [ -z "$commits" ]; then
        base=$(git -C "$root" merge-base HEAD "refs/tags/ci-green^{commit}" 2>/dev/null) || base=""
        checked=$(recorded_include_check "$root") || checked=""
        if [ -n "$checked" ] && { [ -z "$base" ] || git -C "$root" merge-base --is-ancestor "$base" "$checked"; }; then
            base=$checked
        fi
        commits=40
    fi
    {
        if [ -n "$base" ]; then
            git -C "$root" diff --name-only --diff-filter=AMR "$base" HEAD
        else
            git -C "$root" log -n "$commits" --name-only --diff-filter=AMR --format=
        fi
        git -C "$root" diff --name-only --diff-filter=AMR HEAD
    } 2>/dev/null | grep -E '\.(cpp|cc|cxx)$' | sort -u | while read -r f; do
        if [ -f "$root/$f" ]; then printf '%s\n' "$root/$f"; fi
    done
    return 0
}

# recorded_include_check ROOT: prints the full name of the commit that
# ROOT/.ci/includes-checked names (its first line that is no comment) and
# returns 0 when it is an ancestor of HEAD; returns 1 otherwise (no file,
# no such commit in this clone, or one from another line of history).
recorded_include_check() {
    local root=$1 name commit
    [ -f "$root/.ci/includes-checked" ] || return 1
    name=$(grep -v -E '^[[:space:]]*(#|$)' "$root/.ci/includes-checked" | head -n 1 | tr -d '[:space:]')
    [ -n "$name" ] || return 1
    commit=$(git -C "$root" rev-parse -q --verify "$name^{commit}" 2>/dev/null) || return 1
    git -C "$root" merge-base --is-ancestor "$commit" HEAD 2>/dev/null || return 1
    printf '%s\n' "$commit"
}
