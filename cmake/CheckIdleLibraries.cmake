# What the program maps before it needs it (run as a test: cmake -DPROGRAM=<orvane> -P
# CheckIdleLibraries.cmake). Orvane idles in the tray for the whole session: the screens' Qt Quick
# side is a plugin loaded with the first screen, libcurl (with its TLS library) is loaded with the
# first request, and Qt Network (with Kerberos and libproxy) is not used at all. None may come back
# among the libraries the program is linked with, directly or through another library. Prints each
# one found and fails when there is any.

if(NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DPROGRAM=<program> -P CheckIdleLibraries.cmake")
endif()

execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()

set(found 0)
foreach(library libQt6Quick libQt6Qml libQt6QmlModels libQt6OpenGL libQt6Network libcurl libssl libcrypto)
  if(libraries MATCHES "(^|[\n\t ])${library}[.-]")
    message("${PROGRAM} maps ${library} at start")
    math(EXPR found "${found} + 1")
  endif()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "the program maps ${found} libraries at start that it loads only when used")
endif()
message("idle libraries: none of the on-demand ones is linked")
