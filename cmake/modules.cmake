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

# pw_tests(name LIBS ...): test executables for tests/<name>.
# Files called gui_*.cpp need a display and go into test_<name>_gui (label "gui").
function(pw_tests name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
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
  if(gui)
    add_executable(test_${name}_gui ${gui})
    target_link_libraries(test_${name}_gui PRIVATE ${T_LIBS} pw_testsupport pw_testsupport_gui GTest::gmock)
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
    add_test(NAME ${name}_gui
             COMMAND xvfb-run -n ${display} -s "-screen 0 1600x1000x24" $<TARGET_FILE:test_${name}_gui>)
    set_tests_properties(${name}_gui PROPERTIES LABELS "gui;${name}" TIMEOUT 300)
  endif()
endfunction()
