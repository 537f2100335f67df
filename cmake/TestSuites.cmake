# One ctest test per gtest suite of a test program, found after each build of the program (as
# gtest_discover_tests finds one per case). Every case still runs, in its suite's process: a
# program starts once per suite rather than once per case, which on a small machine is most of
# a test run's time (each start of a desktop program brings up an X server and Qt; each start
# of a sanitizer build maps its shadow memory). A failing suite shows every case's output.
#
#   orvane_add_test_suites(<target> [ENVIRONMENT <var=value>...])
function(orvane_add_test_suites target)
  cmake_parse_arguments(arg "" "" "ENVIRONMENT" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "NAME=${target}"
            -D "OUTPUT=${ctest_file}" -D "ENVIRONMENT=${arg_ENVIRONMENT}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
