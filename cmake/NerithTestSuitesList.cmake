# Included by CTest (NerithTestSuites.cmake): lists the suites of one GoogleTest program into
# ${nerith_list_file} when the program is newer than that list, then includes the list. A program
# that cannot list its cases gets one test that fails and says why.

if(NOT EXISTS "${nerith_program}")
  add_test("${nerith_program_name}:NOT_BUILT" "${nerith_program}")
  return()
endif()

if(NOT EXISTS "${nerith_list_file}" OR "${nerith_program}" IS_NEWER_THAN "${nerith_list_file}")
  execute_process(COMMAND "${nerith_program}" --gtest_list_tests
                  WORKING_DIRECTORY "${nerith_working_directory}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE status TIMEOUT 60)
  set(content "")
  if(NOT status EQUAL 0)
    string(REPLACE "]==]" "" listing_errors "${listing_errors}")
    set(content "add_test([==[${nerith_program_name}:LISTING_FAILED]==] \"${CMAKE_COMMAND}\" -E echo\n"
                "         [==[${nerith_program} --gtest_list_tests failed (${status}): ${listing_errors}]==])\n"
                "set_tests_properties([==[${nerith_program_name}:LISTING_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
  else()
    # Suite lines start at the margin and end in "." (a typed or parameterized suite's carry a
    # comment after it); case lines are indented. A suite is listed once it has a case that runs.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    set(listed "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
        set(case "${CMAKE_MATCH_1}")
        list(FIND listed "${suite}" found)
        if(NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT case MATCHES "^DISABLED_" AND found EQUAL -1)
          list(APPEND listed "${suite}")
          string(APPEND content
                 "add_test([==[${nerith_program_name}:${suite}]==] [==[${nerith_program}]==] [==[--gtest_filter=${suite}.*]==])\n"
                 "set_tests_properties([==[${nerith_program_name}:${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${nerith_working_directory}]==])\n")
        endif()
      endif()
    endforeach()
  endif()
  file(WRITE "${nerith_list_file}" "${content}")
endif()
include("${nerith_list_file}")

# Suites that take tens of seconds on two cores, where the others take a fraction of one: CTest
# starts tests in the order of their COST on a fresh clone (no timings of earlier runs), and these
# start among the game runs (tests/game/run/CMakeLists.txt gives those their time limits as costs)
# rather than after them, where the last of them ran on alone while the other cores idled.
set(nerith_slow_suites game_core_tests:TernAppRunTest tools_tests:CutFileTest platform_tests:DeferredProgramsTest)
file(READ "${nerith_list_file}" nerith_listed)
foreach(nerith_suite IN LISTS nerith_slow_suites)
  string(FIND "${nerith_listed}" "add_test([==[${nerith_suite}]==]" nerith_at)
  if(NOT nerith_at EQUAL -1)
    set_tests_properties("${nerith_suite}" PROPERTIES COST 300)
  endif()
endforeach()
