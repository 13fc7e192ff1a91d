# Installs the desktop entry with Exec naming the installed launcher by its full path, at install
# time so that `cmake --install --prefix` moves it too. Run by `cmake --install` with
# MAVLET_DESKTOP_ENTRY, MAVLET_INSTALL_BINDIR, MAVLET_INSTALL_DATADIR and MAVLET_STAGING set.
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${MAVLET_INSTALL_${dir}}")
    set(${dir} "${MAVLET_INSTALL_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${MAVLET_INSTALL_${dir}}")
  endif()
endforeach()
set(launcher "${BINDIR}/mavlet-launcher")
# Inside the quotes of an Exec value these would need escapes of two kinds (the entry's and the
# command line's); no install folder worth having holds them.
if(launcher MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "The desktop entry cannot name ${launcher}: choose an install prefix "
    "without quotes, backquotes, dollars, backslashes or percent signs")
endif()
file(READ "${MAVLET_DESKTOP_ENTRY}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${launcher}\"" entry "${entry}")
# A name of its own in the build folder: two installs of one build may run at once.
string(RANDOM LENGTH 12 unique)
set(staged "${MAVLET_STAGING}/ir.mavlet.launcher.desktop.${unique}")
file(WRITE "${staged}" "${entry}")
file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE RENAME ir.mavlet.launcher.desktop
  FILES "${staged}")
file(REMOVE "${staged}")
