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
# pw_test_display(out): the next display number of the test programs.
function(pw_test_display out)
  get_property(display GLOBAL PROPERTY PW_NEXT_TEST_DISPLAY)
  if(NOT display)
    set(display ${PARTWRIGHT_TEST_DISPLAY_BASE})
  endif()
  math(EXPR next "${display} + 1")
  set_property(GLOBAL PROPERTY PW_NEXT_TEST_DISPLAY ${next})
  set(${out} ${display} PARENT_SCOPE)
endfunction()

# pw_under_xvfb(out display): the command that runs a program under a
# display server of its own, numbered display, or the next free number
# when another server already has that one (another run of the tests on
# the machine, a developer's own display): -a after -n starts the search
# there, and xvfb-run tries the next number when one is taken meanwhile.
function(pw_under_xvfb out display)
  set(${out} xvfb-run -n ${display} -a -s "-screen 0 1600x1000x24" PARENT_SCOPE)
endfunction()

function(pw_gui_program name suffix files libs)
  add_executable(test_${name}_gui${suffix} ${files})
  target_link_libraries(test_${name}_gui${suffix} PRIVATE ${libs} pw_testsupport pw_testsupport_gui GTest::gmock)
  # GUI tests run in one process: wx allows one application object. Each
  # GUI test program gets a display server of its own, so that real key
  # presses and clicks of one program never reach another's windows when
  # ctest runs them side by side.
  pw_test_display(display)
  pw_under_xvfb(under_xvfb ${display})
  add_test(NAME ${name}_gui${suffix} COMMAND ${under_xvfb} $<TARGET_FILE:test_${name}_gui${suffix}>)
  set_tests_properties(${name}_gui${suffix} PROPERTIES LABELS "gui;${name}" TIMEOUT 600)
endfunction()

function(pw_tests name)
  cmake_parse_arguments(T "" "" "LIBS;GUI_GROUPS;SPLIT" ${ARGN})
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
    # SPLIT group=filter: the tests the gtest filter picks run as a ctest of
    # their own (name_group), beside the folder's others.
    set(split_out "")
    foreach(entry ${T_SPLIT})
      string(REPLACE "=" ";" parts ${entry})
      list(GET parts 0 group)
      list(GET parts 1 filter)
      add_test(NAME ${name}_${group} COMMAND test_${name} --gtest_filter=${filter})
      set_tests_properties(${name}_${group} PROPERTIES LABELS "unit;${name}" TIMEOUT 600)
      string(APPEND split_out ":${filter}")
    endforeach()
    if(split_out)
      string(SUBSTRING "${split_out}" 1 -1 split_out)
      add_test(NAME ${name} COMMAND test_${name} --gtest_filter=-${split_out})
    else()
      add_test(NAME ${name} COMMAND test_${name})
    endif()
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
