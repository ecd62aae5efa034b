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

# pw_suites_of(out files...): the gtest suites the files declare, in order of
# their first test: TEST(S, ...), TEST_F(S, ...), TEST_P(S, ...) (each of its
# instantiations) and the typed tests.
function(pw_suites_of out)
  set(suites "")
  set(head "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*,")
  foreach(f ${ARGN})
    file(STRINGS ${f} lines REGEX "${head}")
    foreach(l ${lines})
      # A line with a semicolon comes in pieces: only its head names a suite.
      if(l MATCHES "${head}" AND NOT CMAKE_MATCH_2 IN_LIST suites)
        list(APPEND suites ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endforeach()
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# pw_shards_of(out key entries...): N of the entry key=N, else 1.
function(pw_shards_of out key)
  set(shards 1)
  foreach(entry ${ARGN})
    if(entry MATCHES "^${key}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${shards} PARENT_SCOPE)
endfunction()

# pw_gui_shards(test shards filter program): the test, or N tests test.1 to
# test.N that each run a share of what the filter picks (gtest's sharding).
function(pw_gui_shards test shards filter program)
  if(shards EQUAL 1)
    pw_gui_test(${test} $<TARGET_FILE:${program}> --gtest_filter=${filter})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    pw_gui_test(${test}.${number} ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index}
                $<TARGET_FILE:${program}> --gtest_filter=${filter})
  endforeach()
endfunction()

# pw_gui_test(test command...): a CTest test under a display server
# of its own, so that real key presses and clicks of one test program never
# reach another's windows when ctest runs them side by side.
function(pw_gui_test test)
  pw_test_display(display)
  pw_under_xvfb(under_xvfb ${display})
  add_test(NAME ${test} COMMAND ${under_xvfb} ${ARGN})
  set_tests_properties(${test} PROPERTIES LABELS "gui;${PW_TEST_FOLDER}" TIMEOUT 600)
endfunction()

# GUI test programs: wx allows one application object, so a program's tests
# run in one process; the CTest tests of a program are its suites, each run
# on its own (name.Suite), so that no CTest test runs long and ctest spreads
# them over the cores. Split entries (group=filter, as pw_tests' SPLIT) make
# tests name_group of their own first. A suite named in SHARDS (Suite=N)
# runs as N tests name.Suite.1 to name.Suite.N, each a share of its tests
# (gtest's sharding: the rows of a matrix, when they are tests of their
# own); a split group is sharded likewise by its test's name. name.others runs whatever the suites found here do not name.
function(pw_gui_program name suffix files libs)
  cmake_parse_arguments(G "" "" "SPLIT;SHARDS" ${ARGN})
  set(program test_${name}_gui${suffix})
  add_executable(${program} ${files})
  target_link_libraries(${program} PRIVATE ${libs} pw_testsupport pw_testsupport_gui GTest::gmock)
  set(PW_TEST_FOLDER ${name})
  set(taken "")
  foreach(entry ${G_SPLIT})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 group)
    list(GET parts 1 filter)
    pw_shards_of(shards ${name}_${group} ${G_SHARDS})
    pw_gui_shards(${name}_${group} ${shards} ${filter} ${program})
    string(APPEND taken ":${filter}")
  endforeach()
  if(taken)
    string(SUBSTRING "${taken}" 1 -1 taken)
  endif()
  pw_suites_of(suites ${files})
  set(named "")
  foreach(suite ${suites})
    set(own "${suite}.*:*/${suite}.*:${suite}/*")
    string(APPEND named ":${own}")
    set(filter "${own}")
    if(taken)
      set(filter "${own}-${taken}")
    endif()
    pw_shards_of(shards ${suite} ${G_SHARDS})
    pw_gui_shards(${name}_gui${suffix}.${suite} ${shards} ${filter} ${program})
  endforeach()
  string(SUBSTRING "${named}" 1 -1 all)
  if(taken)
    set(all "${taken}:${all}")
  endif()
  pw_gui_test(${name}_gui${suffix}.others $<TARGET_FILE:${program}> --gtest_filter=-${all})
endfunction()

# pw_tests(name LIBS ... [GUI_GROUPS group=file,file ...] [SHARDS n] [SUITE_SHARDS Suite=N ...]
#          [SPLIT group=filter ...] [SPLIT_GUI_GROUP group]): the test programs of
# tests/<name>. Files called gui_*.cpp need a display and go into
# test_<name>_gui (label "gui"), whose CTest tests are its suites
# (pw_gui_program; SUITE_SHARDS splits a long one); a GUI_GROUPS entry
# "pages=gui_a.cpp,gui_b.cpp" puts those files into a program of their own,
# test_<name>_gui_pages. The other files make test_<name>, one process for
# the folder's tests (starting a sanitized program per test cost more than
# the tests themselves), run as SHARDS CTest tests (name.1 to name.N, each a
# share of the tests by gtest's sharding) where it would run long as one.
# SPLIT group=filter: the tests the gtest filter picks run as a test of their
# own (name_group); with SPLIT_GUI_GROUP group, the entries split that GUI
# group's program instead.
function(pw_tests name)
  cmake_parse_arguments(T "" "SPLIT_GUI_GROUP;SHARDS" "LIBS;GUI_GROUPS;SPLIT;SUITE_SHARDS" ${ARGN})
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
    set(split_out "")
    set(plain_split ${T_SPLIT})
    if(T_SPLIT_GUI_GROUP)
      set(plain_split "")
    endif()
    foreach(entry ${plain_split})
      string(REPLACE "=" ";" parts ${entry})
      list(GET parts 0 group)
      list(GET parts 1 filter)
      add_test(NAME ${name}_${group} COMMAND test_${name} --gtest_filter=${filter})
      set_tests_properties(${name}_${group} PROPERTIES LABELS "unit;${name}" TIMEOUT 600)
      string(APPEND split_out ":${filter}")
    endforeach()
    set(rest "")
    if(split_out)
      string(SUBSTRING "${split_out}" 1 -1 split_out)
      set(rest --gtest_filter=-${split_out})
    endif()
    if(NOT T_SHARDS OR T_SHARDS EQUAL 1)
      add_test(NAME ${name} COMMAND test_${name} ${rest})
      set_tests_properties(${name} PROPERTIES LABELS "unit;${name}" TIMEOUT 600)
    else()
      math(EXPR last "${T_SHARDS} - 1")
      foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}.${number}
                 COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${index}
                         $<TARGET_FILE:test_${name}> ${rest})
        set_tests_properties(${name}.${number} PROPERTIES LABELS "unit;${name}" TIMEOUT 600)
      endforeach()
    endif()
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
    set(splits "")
    if(group STREQUAL "${T_SPLIT_GUI_GROUP}")
      set(splits ${T_SPLIT})
    endif()
    pw_gui_program(${name} _${group} "${files}" "${T_LIBS}" SPLIT ${splits} SHARDS ${T_SUITE_SHARDS})
  endforeach()
  if(gui)
    pw_gui_program(${name} "" "${gui}" "${T_LIBS}" SHARDS ${T_SUITE_SHARDS})
  endif()
endfunction()
