# Embeds the files listed in resources/resources.txt ("TYPE ID file" per line,
# '#' starts a comment) into the library pw_resources. The bytes are pulled in
# with the assembler's .incbin, so a rebuild is cheap whatever the file sizes.
set(_manifest ${CMAKE_SOURCE_DIR}/resources/resources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_manifest})
file(STRINGS ${_manifest} _lines)
set(_decls "")
set(_rows "")
set(_deps "")
set(_i 0)
foreach(_line ${_lines})
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()
  separate_arguments(_parts UNIX_COMMAND "${_line}")
  list(GET _parts 0 _type)
  list(GET _parts 1 _id)
  list(GET _parts 2 _file)
  set(_path ${CMAKE_SOURCE_DIR}/resources/${_file})
  list(APPEND _deps ${_path})
  string(APPEND _decls
    "__asm__(\".section .rodata\\n.balign 16\\n.global pw_res_${_i}\\npw_res_${_i}:\\n.incbin \\\"${_path}\\\"\\n.global pw_res_${_i}_end\\npw_res_${_i}_end:\\n.byte 0\\n.previous\\n\");\n"
    "extern \"C\" const char pw_res_${_i}[]; extern \"C\" const char pw_res_${_i}_end[];\n")
  string(APPEND _rows "  {\"${_type}\", ${_id}, pw_res_${_i}, pw_res_${_i}_end},\n")
  math(EXPR _i "${_i} + 1")
endforeach()
set(_gen ${CMAKE_BINARY_DIR}/generated/resources_table.cpp)
file(CONFIGURE OUTPUT ${_gen} CONTENT
"// Generated from resources/resources.txt; do not edit.
#include \"platform/resourcetable.h\"
${_decls}
namespace platform {
const resource_entry resource_table[] = {
${_rows}  {nullptr, 0, nullptr, nullptr}
};
}
")
add_library(pw_resources STATIC ${_gen})
target_include_directories(pw_resources PUBLIC ${CMAKE_SOURCE_DIR}/src)
set_source_files_properties(${_gen} PROPERTIES OBJECT_DEPENDS "${_deps}")
