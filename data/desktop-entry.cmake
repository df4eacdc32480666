# Writes and installs the window's desktop entry at install time, when the
# install's prefix is known (a package installs under /usr): its Exec line
# opens the installed sample issue. BCNEWS_ENTRY_TEMPLATE, BCNEWS_ENTRY_NAME,
# BCNEWS_ENTRY_WORK, BCNEWS_ISSUE_DIR and BCNEWS_APPLICATIONS_DIR are set
# before it runs.
set(issue "${CMAKE_INSTALL_PREFIX}/${BCNEWS_ISSUE_DIR}")
# An argument with a space or another reserved character is quoted, with
# ", `, $ and \ escaped inside the quotes; then each \ of the line is escaped
# once more, as in any string of a desktop entry.
if(issue MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" issue "${issue}")
  set(issue "\"${issue}\"")
endif()
string(REPLACE "\\" "\\\\" BCNEWS_SAMPLE_ISSUE "${issue}")
# Written first into a folder named by the install's destination, so that
# installs to two places at once keep to their own.
string(SHA1 to "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${BCNEWS_ENTRY_WORK}/desktop-${to}/${BCNEWS_ENTRY_NAME}")
configure_file("${BCNEWS_ENTRY_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${BCNEWS_APPLICATIONS_DIR}")
