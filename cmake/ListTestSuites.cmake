# Run by orvane_add_test_suites (TestSuites.cmake) after a build of a test program: writes
# OUTPUT, one add_test per gtest suite of PROGRAM, named NAME:Suite.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "# Written by cmake/ListTestSuites.cmake after each build of ${NAME}.\n")
set(count 0)
foreach(line IN LISTS lines)
  # Suites start at the left margin ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
  # cases are indented below them.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
           "add_test([==[${NAME}:${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${NAME}:${suite}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
file(WRITE "${OUTPUT}" "${script}")
