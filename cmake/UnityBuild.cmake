# Unity builds (scripts/test turns them on with -DCMAKE_UNITY_BUILD=ON) compile a target's
# sources a few at a time in one unit, so the headers they share are parsed, and their inline
# and template code generated, once per batch. What cannot share a unit stays out:
# - the desktop backend and its tests: Xlib's macros (None, Bool, KeyPress...) break Qt's headers
#   in whatever file of the batch comes after one that includes Xlib;
# - Preferences.cpp: a helper of its own named like one in Http.cpp;
# - MainLoopContract.cpp: its parameterized tests belong only in the programs that instantiate
#   them, and a unity object of the support library would carry them into every test program.
# Files with paths of their own (tests/CMakeLists.txt, orvane_test_path) compile alone anyway.
set_target_properties(orvane_platform_desktop PROPERTIES UNITY_BUILD OFF)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/Platform/Preferences.cpp TARGET_DIRECTORY orvane_platform
             PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
if(TARGET orvane_test_support)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/MainLoopContract.cpp TARGET_DIRECTORY orvane_test_support
               PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endif()
if(TARGET desktop_tests)
  set_target_properties(desktop_tests PROPERTIES UNITY_BUILD OFF)
endif()
