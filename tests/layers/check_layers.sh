#!/bin/sh
# Checks the layers of a source tree (src/ unless another root is given):
# each folder includes its own files, the folders of lower layers, and of its
# own layer only those the README's layout table lets it include. Prints every
# include that breaks this and fails (exit 1); an unusable root exits 2.
#
#   layer 1  platform
#   layer 2  core; controls; webengine
#   layer 3  ebay
#   layer 4  pictures; editors (may include pictures); settings (may include
#            editors); listing (may include editors, pictures, settings)
#   layer 5  app
#
# Includes are read as written ("folder/file.h" or <folder/file.h>, leading
# "../" dropped); names that are none of these folders are not ours and pass.
# Files directly in the root (main.cpp) may include every folder.
set -eu
root=${1:-$(dirname "$0")/../../src}
if [ ! -d "$root" ]; then
    echo "check_layers: $root is not a folder" >&2
    exit 2
fi
cd "$root"

# Folders of the root that the table does not know.
status=0
for dir in */; do
    [ -d "$dir" ] || continue
    case ${dir%/} in
    platform | core | controls | webengine | pictureengine | ebay | pictures | editors | settings | listing | app) ;;
    *)
        echo "$root/${dir%/}: a folder without a layer (add it to the README's layout table and to this check)"
        status=1
        ;;
    esac
done

includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    --include='*.h' --include='*.hpp' --include='*.c' --include='*.cc' --include='*.cpp' --include='*.inc' \
    -- */ 2>/dev/null || true)
if [ -z "$includes" ]; then
    echo "check_layers: no includes found under $root" >&2
    exit 2
fi

printf '%s\n' "$includes" | awk -v root="$root" '
BEGIN {
    layer["platform"] = 1; layer["core"] = 2; layer["controls"] = 2; layer["webengine"] = 2; layer["pictureengine"] = 2; layer["ebay"] = 3
    layer["pictures"] = 4; layer["editors"] = 4; layer["settings"] = 4; layer["listing"] = 4
    layer["app"] = 5
    allowed["editors pictures"] = 1
    allowed["settings editors"] = 1
    allowed["listing editors"] = 1; allowed["listing pictures"] = 1; allowed["listing settings"] = 1
    bad = 0
}
{
    # file:line:text
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    from = file; sub(/\/.*/, "", from)
    name = text
    sub(/^[^"<]*["<]/, "", name); sub(/[">].*$/, "", name)
    while (name ~ /^\.\.?\//) sub(/^\.\.?\//, "", name)
    if (name !~ /\//) next
    to = name; sub(/\/.*/, "", to)
    if (!(from in layer) || !(to in layer) || from == to) next
    if (layer[to] < layer[from] || ((from " " to) in allowed)) next
    printf "%s/%s:%s: %s (layer %d) includes %s (layer %d): %s\n", root, file, line, from, layer[from], to, layer[to], name
    bad = 1
}
END { exit bad }
' || status=1

if [ "$status" -ne 0 ]; then
    echo "check_layers: includes that break the layers of $root (see the README's layout table)"
fi
exit "$status"
