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
install(TARGETS kalvoran_network LIBRARY DESTINATION lib/kalvoran)

install(FILES packaging/Kalvoran.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Who makes the program, for the package and the AppStream metadata. The
# defaults name the project under the domain of its AppStream id; a release
# build sets its own.
set(KALVORAN_DEVELOPER_NAME "Kalvoran developers" CACHE STRING
  "Developer name in the AppStream metadata and the package's Maintainer")
set(KALVORAN_MAINTAINER_EMAIL "developers@kalvoran.org" CACHE STRING
  "Address of the package's Maintainer")
set(KALVORAN_BUGTRACKER "" CACHE STRING "Address where users report problems (empty: none)")
# The README's screenshot, as published for software centres.
set(KALVORAN_SCREENSHOT_URL "https://kalvoran.org/screenshots/main-window.png" CACHE STRING
  "Address of the screenshot in the AppStream metadata (empty: none)")
set(KALVORAN_METAINFO_URL "")
if(KALVORAN_HOMEPAGE)
  string(APPEND KALVORAN_METAINFO_URL "<url type=\"homepage\">${KALVORAN_HOMEPAGE}</url>\n  ")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KALVORAN_HOMEPAGE})
endif()
if(KALVORAN_BUGTRACKER)
  string(APPEND KALVORAN_METAINFO_URL "<url type=\"bugtracker\">${KALVORAN_BUGTRACKER}</url>\n  ")
endif()
set(KALVORAN_METAINFO_SCREENSHOTS "")
if(KALVORAN_SCREENSHOT_URL)
  # The picture's own size, so that software centres lay it out before it loads.
  file(READ ${CMAKE_SOURCE_DIR}/docs/screenshot.png KALVORAN_PNG_HEAD LIMIT 24 HEX)
  string(SUBSTRING ${KALVORAN_PNG_HEAD} 32 8 KALVORAN_PNG_WIDTH)
  string(SUBSTRING ${KALVORAN_PNG_HEAD} 40 8 KALVORAN_PNG_HEIGHT)
  math(EXPR KALVORAN_PNG_WIDTH "0x${KALVORAN_PNG_WIDTH}")
  math(EXPR KALVORAN_PNG_HEIGHT "0x${KALVORAN_PNG_HEIGHT}")
  set(KALVORAN_METAINFO_SCREENSHOTS "<screenshots>
    <screenshot type=\"default\">
      <caption>The month calendar with the moon of every day, and the week's notes</caption>
      <caption xml:lang=\"ja\">毎日の月齢入りの月カレンダーと週間予定</caption>
      <image type=\"source\" width=\"${KALVORAN_PNG_WIDTH}\" height=\"${KALVORAN_PNG_HEIGHT}\">${KALVORAN_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
endif()
configure_file(packaging/Kalvoran.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${KALVORAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KALVORAN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documents: its terms and its history (gzip -n: the same
# bytes on every build).
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kalvoran)
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(KALVORAN_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${KALVORAN_CHANGELOG_GZ}
  COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP_PROGRAM}
          ${CMAKE_BINARY_DIR}/packaging/changelog ${KALVORAN_CHANGELOG_GZ}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(kalvoran_changelog ALL DEPENDS ${KALVORAN_CHANGELOG_GZ})
install(FILES ${KALVORAN_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kalvoran)

# The icon: scalable, and as PNG at the usual sizes, rendered at build time
# from the same picture.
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
set(CPACK_PACKAGE_CONTACT "${KALVORAN_DEVELOPER_NAME} <${KALVORAN_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KALVORAN_DEVELOPER_NAME} <${KALVORAN_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Japanese month calendar with the moon, holidays and daily notes")
# CPack puts the summary above as the first line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kalvoran is a desktop calendar and note program with a Japanese user
interface. Every day of its month calendar shows the moon at a chosen
hour, its day number in the colour of its weekday or of a Japanese public
holiday, and marks for the notes it holds.
.
Notes of two schedule kinds and yearly anniversaries are typed in a week
view; three free memo pages, a search over all notes, day counters, the old
lunisolar calendar with the rokuyo and solar terms, and a notice for today
complete it. All notes are kept in plain text files, Shift-JIS or UTF-8.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Wayland desktops need Qt's platform plugin for it; Japanese texts and glyphs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, fonts-noto-cjk")
include(CPack)
