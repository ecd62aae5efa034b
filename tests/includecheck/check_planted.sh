#!/bin/sh
# check_planted.sh INCLUDECHECK DATA: plants a tree whose one unity chunk
# compiles although its second file uses std::string without including
# <string> (the first file includes it), and passes only when the check of
# each file on its own (cmake/includecheck.cmake) fails on that file.
set -eu
check=$1
data=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/CMakeFiles/planted.dir/Unity"
unity="$tree/CMakeFiles/planted.dir/Unity/unity_0_cxx.cxx"
printf '/* generated */\n#include "%s"\n\n#include "%s"\n\n' \
    "$data/first_includes_string.cpp" "$data/uses_string_unincluded.cpp" > "$unity"
cat > "$tree/compile_commands.json" <<JSON
[
{
  "directory": "$tree",
  "command": "c++ -std=c++20 -o CMakeFiles/planted.dir/Unity/unity_0_cxx.cxx.o -c $unity",
  "file": "$unity",
  "output": "CMakeFiles/planted.dir/Unity/unity_0_cxx.cxx.o"
}
]
JSON
c++ -std=c++20 -fsyntax-only "$unity" || { echo "the planted chunk itself does not compile"; exit 1; }
cmake -DTREE="$tree" -P "$check"
if ninja -C "$tree/includecheck" > "$tree/log" 2>&1; then
    cat "$tree/log"
    echo "the check passed a file that uses std::string without including <string>"
    exit 1
fi
cat "$tree/log"
grep -q "uses_string_unincluded.cpp:.*error" "$tree/log" || { echo "the check failed, but not on the planted file"; exit 1; }
if grep -q "syntax-only .*first_includes_string.cpp" "$tree/log"; then
    echo "the first file of the chunk was compiled again"
    exit 1
fi
echo "the check found the planted file"
