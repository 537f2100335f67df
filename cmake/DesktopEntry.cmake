# The application entry (resources/desktop/com.quillmoss.orvane.desktop.in) for a program at a
# given path: the path goes into its Exec keys quoted by the Desktop Entry rules (inside double
# quotes a backslash before " ` $ and \), then escaped as a string value (\ doubled, % doubled,
# tab and newline as \t and \n). Included at configure time (the build tree's entry) and by the
# install script (the installed program's).
set(ORVANE_DESKTOP_ENTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/../resources/desktop/com.quillmoss.orvane.desktop.in")

function(orvane_desktop_entry program output)
  set(argument "${program}")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\"" "\\\"" argument "${argument}")
  string(REPLACE "`" "\\`" argument "${argument}")
  string(REPLACE "$" "\\$" argument "${argument}")
  set(argument "\"${argument}\"")
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "%" "%%" argument "${argument}")
  string(REPLACE "\t" "\\t" argument "${argument}")
  string(REPLACE "\n" "\\n" argument "${argument}")
  set(ORVANE_PROGRAM_EXEC "${argument}")
  configure_file("${ORVANE_DESKTOP_ENTRY_TEMPLATE}" "${output}" @ONLY)
endfunction()
