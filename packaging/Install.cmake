# Installing like a Linux desktop application: the program in bin/, the
# old-calendar library in lib/kalvoran/ (the program looks there), the menu
# entry, the icon in the hicolor theme and the AppStream metadata; CPack
# makes a .deb of it.
include(GNUInstallDirs)

install(TARGETS Kalvoran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET koyomi AND KOYOMI_SOURCES)
  install(TARGETS koyomi LIBRARY DESTINATION lib/kalvoran)
endif()
if(TARGET kalvoran_sound)
  install(TARGETS kalvoran_sound LIBRARY DESTINATION lib/kalvoran)
endif()

install(FILES packaging/Kalvoran.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(KALVORAN_METAINFO_URL "")
if(KALVORAN_HOMEPAGE)
  set(KALVORAN_METAINFO_URL "<url type=\"homepage\">${KALVORAN_HOMEPAGE}</url>")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KALVORAN_HOMEPAGE})
endif()
configure_file(packaging/Kalvoran.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${KALVORAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KALVORAN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: scalable, and as PNG at the usual sizes (rendered at build time,
# see the top-level CMakeLists.txt).
install(FILES app/icons/kalvoran.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${KALVORAN_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kalvoran.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian package: dependencies from the linked libraries (dpkg-shlibdeps),
# plus what the program uses without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvoran)
set(CPACK_PACKAGE_VENDOR "Kalvoran")
set(CPACK_PACKAGE_CONTACT "Kalvoran developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Japanese month calendar with the moon, holidays and daily notes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
include(CPack)
