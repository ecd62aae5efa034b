# cmake -DTREE=<build tree> [-DONLY=<file;file...>] -P cmake/includecheck.cmake
#
# Writes <TREE>/includecheck/build.ninja: one syntax-only compile of every
# C++ source file of the tree on its own, with the flags its target compiles
# it with. A unity build (a few source files compiled as one) lets a file
# use what an earlier file of its chunk included, so it hides a missing
# include until the chunks change; compiled on its own, such a file fails.
# The sources are read from the unity files the tree's compile_commands.json
# names; the first file of a chunk, which nothing precedes, and a file
# compiled on its own there need no second compile. Each
# compile leaves a stamp with the headers it read, so a second run checks
# only what changed since. ONLY, when given, keeps the files named there
# (absolute paths, as the unity files spell them).
cmake_minimum_required(VERSION 3.22)
if(NOT TREE OR NOT EXISTS "${TREE}/compile_commands.json")
  message(FATAL_ERROR "includecheck: no compile_commands.json in '${TREE}' (configure the tree first)")
endif()
get_filename_component(TREE "${TREE}" ABSOLUTE)
file(READ "${TREE}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
set(out "${TREE}/includecheck")
file(MAKE_DIRECTORY "${out}")
set(ninja "rule check\n  command = cd $dir && $cmd -fsyntax-only -MD -MF $out.d $in && touch $out\n  depfile = $out.d\n  deps = gcc\n  description = syntax-only $in\n\n")
set(checked 0)
find_program(CCACHE ccache)   # a file unchanged since its last check is not compiled again
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$")
    continue()
  endif()
  string(JSON dir GET "${commands}" ${i} directory)
  string(JSON cmd GET "${commands}" ${i} command)
  # The command without its output and input: "-o <object> -c <unity file>".
  string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" "" cmd "${cmd}")
  if(cmd MATCHES " -c ")
    message(FATAL_ERROR "includecheck: cannot read the command of ${file}")
  endif()
  string(REPLACE "$" "$$" cmd "${cmd}")
  if(CCACHE)
    set(cmd "${CCACHE} ${cmd}")
  endif()
  file(STRINGS "${file}" includes REGEX "^#include \"")
  list(POP_FRONT includes)
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
    if(DEFINED ONLY AND NOT source IN_LIST ONLY)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${source}" stamp)
    string(APPEND ninja "build ${out}/${stamp}.ok: check ${source}\n  dir = ${dir}\n  cmd = ${cmd}\n")
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
file(WRITE "${out}/build.ninja.new" "${ninja}")
file(COPY_FILE "${out}/build.ninja.new" "${out}/build.ninja" ONLY_IF_DIFFERENT)
file(REMOVE "${out}/build.ninja.new")
message(STATUS "includecheck: ${checked} source files to compile on their own")
