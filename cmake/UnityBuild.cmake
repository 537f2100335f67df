# Unity builds (scripts/test turns them on with -DCMAKE_UNITY_BUILD=ON) compile a target's
# sources a few at a time in one unit, so the headers they share are parsed, and their inline
# and template code generated, once per batch. What cannot share a unit stays out:
# - every target that uses Xlib (the desktop backend, its tests, the screenshots): Xlib's macros
#   (None, Bool, Unsorted...) break Qt's headers in whatever file of the batch comes after one
#   that includes Xlib;
# - Preferences.cpp: a helper of its own named like one in Http.cpp;
# - MainLoopContract.cpp: its parameterized tests belong only in the programs that instantiate
#   them, and a unity object of the support library would carry them into every test program.
# Files with paths of their own (tests/CMakeLists.txt, orvane_test_path) compile alone anyway.
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneTargets.cmake)

orvane_targets_below(${CMAKE_SOURCE_DIR} ORVANE_ALL_TARGETS)
foreach(target ${ORVANE_ALL_TARGETS})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries MATCHES "X11::")
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
endforeach()

set_property(SOURCE ${CMAKE_SOURCE_DIR}/Platform/Preferences.cpp TARGET_DIRECTORY orvane_platform
             PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
if(TARGET orvane_test_support)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/MainLoopContract.cpp TARGET_DIRECTORY orvane_test_support
               PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endif()
