# CTest runs each GoogleTest program once per test suite, "<program>:<suite>", with
# --gtest_filter=<suite>.*, instead of once per case. Starting one of the test programs costs about
# 20 ms of processor time (its shared libraries mapped and relocated, its cases registered), which
# over six thousand cases was more than the cases themselves took. The suites are listed when CTest
# starts (as gtest_discover_tests' PRE_TEST mode lists cases), not at build time, and listed again
# only after the program was built anew. Every program's cases also pass when it runs whole, so cases of
# a suite sharing a process is what a run of the program does anyway. A failing suite's output
# names its failed cases; `<program> --gtest_filter=<suite>.<case>` runs one case alone.

set(NERITH_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/NerithTestSuitesList.cmake")

# nerith_add_test_suites(<target>): one CTest test per test suite of the GoogleTest program
# <target>, run in the current binary folder.
function(nerith_add_test_suites target)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(nerith_program [==[$<TARGET_FILE:${target}>]==])
set(nerith_program_name [==[${target}]==])
set(nerith_list_file [==[${list_file}]==])
set(nerith_working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${NERITH_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
