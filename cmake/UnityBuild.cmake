# Unity builds (scripts/test turns them on with -DCMAKE_UNITY_BUILD=ON) compile a target's
# sources a few at a time in one unit, so the headers they share are parsed, and their inline
# and template code generated, once per batch. What cannot share a unit stays out:
# - every source that reaches Xlib (<X11/...>, <GL/glx.h>), itself or through a header of this
#   tree: Xlib's macros (None, Bool, Status, Unsorted...) break Qt's headers in whatever file of
#   the batch comes after it. A scan at configure time finds them (orvane_reaches_xlib); should
#   one slip through all the same, the batch stops at once with an error that says so, rather than
#   with Qt's headers failing to parse;
# - Preferences.cpp: a helper of its own named like one in Http.cpp;
# - MainLoopContract.cpp: its parameterized tests belong only in the programs that instantiate
#   them, and a unity object of the support library would carry them into every test program.
# Files with paths of their own (tests/CMakeLists.txt, orvane_test_path) compile alone anyway.
include(${CMAKE_CURRENT_LIST_DIR}/OrvaneTargets.cmake)

# Where a quoted include of this tree is looked for, after the including file's own folder: the
# include roots the targets declare (the source root; the tests' root and their support folder).
set(ORVANE_INCLUDE_ROOTS ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
set(ORVANE_XLIB_HEADERS "^(X11/|GL/glx)")

# orvane_reaches_xlib(<file> <out>): TRUE when <file> includes an Xlib header, itself or through
# the headers of this tree it includes. Each file is read once per configure.
function(orvane_reaches_xlib file out)
  get_property(known GLOBAL PROPERTY "ORVANE_XLIB:${file}" SET)
  if(known)
    get_property(reaches GLOBAL PROPERTY "ORVANE_XLIB:${file}")
    set(${out} ${reaches} PARENT_SCOPE)
    return()
  endif()
  # FALSE until proven otherwise, which also ends a cycle of headers including each other.
  set_property(GLOBAL PROPERTY "ORVANE_XLIB:${file}" FALSE)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(folder ${file} DIRECTORY)
  set(reaches FALSE)
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
    if(name MATCHES "${ORVANE_XLIB_HEADERS}")
      set(reaches TRUE)
      break()
    endif()
    set(found "")
    foreach(root ${folder} ${ORVANE_INCLUDE_ROOTS})
      if(EXISTS ${root}/${name} AND NOT IS_DIRECTORY ${root}/${name})
        get_filename_component(found ${root}/${name} REALPATH)
        break()
      endif()
    endforeach()
    # A quoted include found nowhere here is generated (moc output) or a mistake the compiler
    # reports; an angle-bracket one is the system's.
    if(found)
      orvane_reaches_xlib(${found} below)
      if(below)
        set(reaches TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "ORVANE_XLIB:${file}" ${reaches})
  set(${out} ${reaches} PARENT_SCOPE)
endfunction()

orvane_targets_below(${CMAKE_SOURCE_DIR} ORVANE_ALL_TARGETS)

# Batches of 32 rather than CMake's 8: a test program's files share most of their headers and
# templates, and parsing and instantiating those once for 32 files instead of 8 takes the test
# programs a third less compiler time; the largest batch stays a small part of a two-core build.
# -DCMAKE_UNITY_BUILD_BATCH_SIZE=N still chooses otherwise.
if(NOT DEFINED CACHE{CMAKE_UNITY_BUILD_BATCH_SIZE})
  set_property(TARGET ${ORVANE_ALL_TARGETS} PROPERTY UNITY_BUILD_BATCH_SIZE 32)
endif()

foreach(target ${ORVANE_ALL_TARGETS})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT libraries MATCHES "X11::")
    continue()
  endif()
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
    orvane_reaches_xlib(${path} xlib)
    if(xlib)
      set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # X.h defines X_PROTOCOL: a batch that has it after any of its files took Xlib in.
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_CODE_AFTER_INCLUDE
    "#ifdef X_PROTOCOL\n#error \"Xlib reached a unity batch through the file included just above: keep it out (cmake/UnityBuild.cmake)\"\n#endif")
endforeach()

set_property(SOURCE ${CMAKE_SOURCE_DIR}/Platform/Preferences.cpp TARGET_DIRECTORY orvane_platform
             PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
if(TARGET orvane_test_support)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/MainLoopContract.cpp TARGET_DIRECTORY orvane_test_support
               PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endif()
