# pw_module(name DEPS ...): static library pw_<name> from src/<name>/*.cpp.
function(pw_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${srcs} "// empty module\n")
  endif()
  add_library(pw_${name} STATIC ${srcs})
  target_include_directories(pw_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(pw_${name} PUBLIC ${M_DEPS})
endfunction()

# pw_tests(name LIBS ... [GUI_GROUPS group=file,file ...]): test executables
# for tests/<name>. Files called gui_*.cpp need a display and go into
# test_<name>_gui (label "gui"); a GUI_GROUPS entry "pages=gui_a.cpp,gui_b.cpp"
# puts those files into a program of their own, test_<name>_gui_pages, so that
# no GUI program runs much over a minute and CTest spreads them over the cores.
function(pw_gui_program name suffix files libs)
  add_executable(test_${name}_gui${suffix} ${files})
  target_link_libraries(test_${name}_gui${suffix} PRIVATE ${libs} pw_testsupport pw_testsupport_gui GTest::gmock)
  # GUI tests run in one process: wx allows one application object. Each
  # GUI test program gets a display server of its own, so that real key
  # presses and clicks of one program never reach another's windows when
  # ctest runs them side by side.
  get_property(display GLOBAL PROPERTY PW_NEXT_TEST_DISPLAY)
  if(NOT display)
    set(display ${PARTWRIGHT_TEST_DISPLAY_BASE})
  endif()
  math(EXPR next "${display} + 1")
  set_property(GLOBAL PROPERTY PW_NEXT_TEST_DISPLAY ${next})
  add_test(NAME ${name}_gui${suffix}
           COMMAND xvfb-run -n ${display} -s "-screen 0 1600x1000x24" $<TARGET_FILE:test_${name}_gui${suffix}>)
  set_tests_properties(${name}_gui${suffix} PROPERTIES LABELS "gui;${name}" TIMEOUT 600)
endfunction()

function(pw_tests name)
  cmake_parse_arguments(T "" "" "LIBS;GUI_GROUPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(plain "")
  set(gui "")
  foreach(f ${all})
    get_filename_component(n ${f} NAME)
    if(n MATCHES "^gui_")
      list(APPEND gui ${f})
    else()
      list(APPEND plain ${f})
    endif()
  endforeach()
  if(plain)
    add_executable(test_${name} ${plain})
    target_link_libraries(test_${name} PRIVATE ${T_LIBS} pw_testsupport GTest::gtest_main GTest::gmock)
    # One process runs the folder's tests: starting a sanitized program per
    # test cost more than the tests themselves. --gtest_filter picks some.
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES LABELS "unit;${name}" TIMEOUT 600)
  endif()
  foreach(entry ${T_GUI_GROUPS})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 group)
    list(GET parts 1 names)
    string(REPLACE "," ";" names ${names})
    set(files "")
    foreach(n ${names})
      set(f ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${n})
      if(NOT f IN_LIST gui)
        message(FATAL_ERROR "pw_tests(${name}): ${n} of the GUI group ${group} is not a gui_*.cpp file of tests/${name}")
      endif()
      list(REMOVE_ITEM gui ${f})
      list(APPEND files ${f})
    endforeach()
    pw_gui_program(${name} _${group} "${files}" "${T_LIBS}")
  endforeach()
  if(gui)
    pw_gui_program(${name} "" "${gui}" "${T_LIBS}")
  endif()
endfunction()
