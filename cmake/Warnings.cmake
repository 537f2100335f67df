# The warnings our code is held to: an interface target that each of our targets links PRIVATE,
# so they reach our sources and nothing else (a library built here from someone else's sources,
# or a program that includes ours, keeps its own flags).
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneTargets.cmake)

add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2)
# In a unity batch g++ takes every source after the first for a header, and then warns of each
# class of ours whose field has a type from an anonymous namespace; in a source it is fine.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(orvane_warnings INTERFACE -Wno-subobject-linkage)
endif()

# Called once every folder has defined its targets: links the warnings into each compiled target
# defined in this tree, so a target added later gets them without asking. Code fetched into the
# build folder (FetchContent and the like) is someone else's and is left alone.
function(orvane_link_warnings)
  orvane_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    string(FIND "${folder}/" "${CMAKE_BINARY_DIR}/" in_build_folder)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT in_build_folder EQUAL 0)
      target_link_libraries(${target} PRIVATE orvane_warnings)
    endif()
  endforeach()
endfunction()
