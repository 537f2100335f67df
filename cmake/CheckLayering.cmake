# The layering the build checks (run as a test: cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake).
#
#   App -> Shell -> Screens -> Engine -> Platform <- Platform/{Host,Sim,Desktop};
#   Tallymere -> Platform only; the driver is the application over the simulated Mac.
#
# Every #include of every source below Orvane/, Tallymere/ and Platform/ is read. A folder may
# not include the folders named for it below; and nothing but Platform/Host, Platform/Desktop and
# the composition root (Orvane/App) includes a Qt, X11, curl, D-Bus, udev or POSIX header or reads
# the operating system (the environment, files under /proc or /sys). Inside the desktop backend
# the folders by concern keep a direction too:
#
#   Platform/Desktop (the composition) -> Ui -> X11 -> Gamma, Linux;  DBus -> Linux;
#   Quick (a plugin, which no folder includes) -> Ui's interfaces for it, X11's key tables;
#   no folder includes the composition.
#
# Only X11/ (and Quick/, for the shortcut recorder's modifier masks) includes Xlib: the other
# folders' libraries never meet its macros.
#
# Prints one line per violation and "layering: N violations"; fails when N > 0.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P CheckLayering.cmake")
endif()

set(implementations "Platform/Host/" "Platform/Sim/" "Platform/Desktop/")

# Folder -> the include prefixes it may not use. The longest folder that holds a file rules it.
set(desktop_folders "Platform/Desktop/Linux" "Platform/Desktop/Gamma" "Platform/Desktop/X11" "Platform/Desktop/DBus"
    "Platform/Desktop/Quick" "Platform/Desktop/Ui")
set(folders
    "Platform" "Platform/Host" "Platform/Sim" "Platform/Desktop" ${desktop_folders} "Tallymere"
    "Orvane/Engine" "Orvane/Screens" "Orvane/Shell" "Orvane/Driver" "Orvane/App")
set("forbidden_Platform" ${implementations} "Orvane/" "Tallymere/")
set("forbidden_Platform/Host" "Platform/Sim/" "Platform/Desktop/" "Orvane/" "Tallymere/")
set("forbidden_Platform/Sim" "Platform/Desktop/" "Orvane/" "Tallymere/")
set("forbidden_Platform/Desktop" "Platform/Sim/" "Orvane/" "Tallymere/")
# The desktop's folders: the composition's own files (directly in Platform/Desktop) are for it alone.
set(desktop_top "Platform/Desktop/[^/]+$")
set("forbidden_Platform/Desktop/Linux" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/Gamma/"
    "Platform/Desktop/X11/" "Platform/Desktop/DBus/" "Platform/Desktop/Quick/" "Platform/Desktop/Ui/")
set("forbidden_Platform/Desktop/Gamma" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/Linux/"
    "Platform/Desktop/X11/" "Platform/Desktop/DBus/" "Platform/Desktop/Quick/" "Platform/Desktop/Ui/")
set("forbidden_Platform/Desktop/X11" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/DBus/"
    "Platform/Desktop/Quick/" "Platform/Desktop/Ui/")
set("forbidden_Platform/Desktop/DBus" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/Gamma/"
    "Platform/Desktop/X11/" "Platform/Desktop/Quick/" "Platform/Desktop/Ui/")
set("forbidden_Platform/Desktop/Quick" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/Linux/"
    "Platform/Desktop/Gamma/" "Platform/Desktop/DBus/")
set("forbidden_Platform/Desktop/Ui" ${forbidden_Platform/Desktop} ${desktop_top} "Platform/Desktop/Gamma/"
    "Platform/Desktop/DBus/" "Platform/Desktop/Quick/")
set("forbidden_Tallymere" ${implementations} "Orvane/")
set("forbidden_Orvane/Engine" ${implementations} "Orvane/Shell/" "Orvane/Screens/" "Orvane/App/" "Orvane/Driver/"
    "Tallymere/")
set("forbidden_Orvane/Screens" ${implementations} "Orvane/Shell/" "Orvane/App/" "Orvane/Driver/" "Tallymere/")
set("forbidden_Orvane/Shell" ${implementations} "Orvane/App/" "Orvane/Driver/")
set("forbidden_Orvane/Driver" "Platform/Desktop/")
set("forbidden_Orvane/App" "")

# The desktop's folders that never include Xlib (<X11/...>).
set(xlib_free_folders "Platform/Desktop" "Platform/Desktop/Linux" "Platform/Desktop/Gamma" "Platform/Desktop/DBus"
    "Platform/Desktop/Ui")

# Where the operating system may be reached directly.
set(system_folders "Platform/Host" "Platform/Desktop" ${desktop_folders} "Orvane/App")

# Headers of the desktop toolkit, the window system, the HTTP library, the system buses and POSIX.
set(system_header_regex
    "^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*|qt[a-z0-9_]*\\.h|X11/.*|xcb/.*|curl/.*|dbus/.*|systemd/.*|libudev\\.h|unistd\\.h|fcntl\\.h|pthread\\.h|dirent\\.h|dlfcn\\.h|signal\\.h|poll\\.h|termios\\.h|pwd\\.h|grp\\.h|netdb\\.h|spawn\\.h|semaphore\\.h|syslog\\.h|libgen\\.h|glob\\.h|fnmatch\\.h|sched\\.h|ifaddrs\\.h|wordexp\\.h|strings\\.h|utime\\.h|regex\\.h|mqueue\\.h|aio\\.h|sys/.*|netinet/.*|arpa/.*|net/.*|linux/.*)$")
# Reads of the operating system in code: the environment, /proc, /sys.
set(os_read_regex "(^|[^A-Za-z0-9_])(secure_getenv|getenv|environ)([^A-Za-z0-9_]|$)|\"/(proc|sys)/")

set(violations 0)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/Orvane/*.h" "${SOURCE_DIR}/Orvane/*.hpp" "${SOURCE_DIR}/Orvane/*.cpp" "${SOURCE_DIR}/Orvane/*.cc"
     "${SOURCE_DIR}/Tallymere/*.h" "${SOURCE_DIR}/Tallymere/*.hpp" "${SOURCE_DIR}/Tallymere/*.cpp" "${SOURCE_DIR}/Tallymere/*.cc"
     "${SOURCE_DIR}/Platform/*.h" "${SOURCE_DIR}/Platform/*.hpp" "${SOURCE_DIR}/Platform/*.cpp" "${SOURCE_DIR}/Platform/*.cc")
list(SORT sources)

foreach(source IN LISTS sources)
  # The folder that rules the file.
  set(folder "")
  foreach(candidate IN LISTS folders)
    string(LENGTH "${candidate}" candidate_length)
    string(LENGTH "${folder}" folder_length)
    if(source MATCHES "^${candidate}/" AND candidate_length GREATER folder_length)
      set(folder "${candidate}")
    endif()
  endforeach()
  if(folder STREQUAL "")
    # Anything else below Orvane/ is application code above the platform.
    if(source MATCHES "^Orvane/")
      set(folder "Orvane/Engine")
    else()
      continue()
    endif()
  endif()
  list(FIND system_folders "${folder}" system_index)
  list(FIND xlib_free_folders "${folder}" xlib_free_index)

  file(STRINGS "${SOURCE_DIR}/${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      set(delimiter "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      foreach(prefix IN LISTS "forbidden_${folder}")
        if(NOT prefix STREQUAL "" AND header MATCHES "^${prefix}")
          message("${source}:${number}: ${folder} includes ${header}")
          math(EXPR violations "${violations} + 1")
        endif()
      endforeach()
      if(delimiter STREQUAL "<" AND NOT xlib_free_index EQUAL -1 AND header MATCHES "^X11/")
        message("${source}:${number}: ${folder} includes Xlib <${header}>, which only X11/ and Quick/ do")
        math(EXPR violations "${violations} + 1")
      endif()
      if(delimiter STREQUAL "<" AND system_index EQUAL -1 AND header MATCHES "${system_header_regex}")
        message("${source}:${number}: ${folder} includes the system header <${header}>")
        math(EXPR violations "${violations} + 1")
      endif()
    elseif(system_index EQUAL -1)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${os_read_regex}")
        message("${source}:${number}: ${folder} reads the operating system: ${line}")
        math(EXPR violations "${violations} + 1")
      endif()
    endif()
  endforeach()
endforeach()

message("layering: ${violations} violations")
if(violations GREATER 0)
  message(FATAL_ERROR "the layering is broken")
endif()
