# What `cmake --install` puts on the system: the program and its disk helper under libexec, the
# launcher on the PATH, the polkit action of the helper, the desktop entry and the icon.
include(GNUInstallDirs)
set(DM_PROGRAM_INSTALLED ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dunmarrow/dunmarrow)
set(DM_LAUNCHER_INSTALLED ${CMAKE_INSTALL_FULL_BINDIR}/dunmarrow)
# The disk helper sits beside the program, which starts it from there (through pkexec, whose
# action names this path).
set(DM_HELPER_INSTALLED ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dunmarrow/dunmarrow-disk-helper)
set(DM_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(DM_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

set(DM_PROGRAM ${DM_PROGRAM_INSTALLED})
set(DM_LAUNCHER ${DM_LAUNCHER_INSTALLED})
configure_file(${DM_PACKAGING}/dunmarrow-launcher.in ${DM_PACKAGING_OUT}/dunmarrow @ONLY)
configure_file(${DM_PACKAGING}/com.orvanta.Dunmarrow.policy.in ${DM_PACKAGING_OUT}/com.orvanta.Dunmarrow.policy @ONLY)
configure_file(${DM_PACKAGING}/com.orvanta.Dunmarrow.desktop.in ${DM_PACKAGING_OUT}/com.orvanta.Dunmarrow.desktop @ONLY)

install(TARGETS dunmarrow dunmarrow-disk-helper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/dunmarrow)
install(PROGRAMS ${DM_PACKAGING_OUT}/dunmarrow DESTINATION ${CMAKE_INSTALL_BINDIR})
# polkit reads actions only from /usr/share/polkit-1/actions, whatever the prefix.
set(DM_POLKIT_ACTIONS_DIR /usr/share/polkit-1/actions CACHE PATH "Where polkit reads actions")
install(FILES ${DM_PACKAGING_OUT}/com.orvanta.Dunmarrow.policy DESTINATION ${DM_POLKIT_ACTIONS_DIR})
install(FILES ${DM_PACKAGING_OUT}/com.orvanta.Dunmarrow.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DM_PACKAGING}/dunmarrow.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
