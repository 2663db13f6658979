# SPDX-License-Identifier: GPL-2.0-or-later
# The install, and the Debian package made from it (./build.sh dist: cpack -G DEB).
#   include(cmake/install.cmake)      at the end of the top CMakeLists.txt
include(GNUInstallDirs)

set(ZANDROVIA_HOMEPAGE "${ZANDROVIA_SOURCE_URL}" CACHE STRING
    "The project's address, in the package, the metainfo and the copyright file")
set(ZANDROVIA_WEB_DIR ${CMAKE_SOURCE_DIR}/build/web CACHE PATH
    "The built page (./build.sh web), installed when it is there at install time")
set(ZANDROVIA_ICON_SIZES 16 32 48 64 128 256)
set(PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The icons, drawn from the built-in glyphs at build time.
add_executable(draw-icons ${CMAKE_SOURCE_DIR}/cmake/draw_icons.cpp)
target_include_directories(draw-icons PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(draw-icons PRIVATE zandrovia_console_media)
set(ICON_FILES)
foreach(size ${ZANDROVIA_ICON_SIZES})
  list(APPEND ICON_FILES ${PACKAGING_OUT}/icons/${size}x${size}/zandrovia.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND draw-icons ${PACKAGING_OUT}/icons ${ZANDROVIA_ICON_SIZES}
  DEPENDS draw-icons COMMENT "Drawing the icons")
# Debian keeps manual pages and changelogs compressed, without a time stamp inside.
set(COMPRESSED)
foreach(name zandrovia.6 zandrovia-stage.6 changelog.Debian)
  add_custom_command(OUTPUT ${PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9nc ${PACKAGING}/${name} > ${PACKAGING_OUT}/${name}.gz
    DEPENDS ${PACKAGING}/${name} VERBATIM)
  list(APPEND COMPRESSED ${PACKAGING_OUT}/${name}.gz)
endforeach()
set(DEBIAN_CHANGELOG ${PACKAGING_OUT}/changelog.Debian.gz)
add_custom_target(zandrovia_packaging ALL DEPENDS ${ICON_FILES} ${COMPRESSED})

install(TARGETS zandrovia zandrovia-server zandrovia-stage zandrovia-tournament
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(DATA_DEST ${CMAKE_INSTALL_DATADIR}/zandrovia)
install(FILES ${CMAKE_SOURCE_DIR}/data/KORVAX.MAP DESTINATION ${DATA_DEST})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/stages DESTINATION ${DATA_DEST} FILES_MATCHING PATTERN "*.grid")
install(DIRECTORY ${ZANDROVIA_WEB_DIR}/ DESTINATION ${DATA_DEST}/web OPTIONAL)
install(FILES ${PACKAGING_OUT}/zandrovia.6.gz ${PACKAGING_OUT}/zandrovia-stage.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The commands stay in bin/ in the package too (see docs/packaging.md).
install(FILES ${PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zandrovia)
foreach(size ${ZANDROVIA_ICON_SIZES})
  install(FILES ${PACKAGING_OUT}/icons/${size}x${size}/zandrovia.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PACKAGING_OUT}/metainfo/zandrovia.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME org.example.zandrovia.metainfo.xml)  # named after its id
install(FILES ${PACKAGING}/zandrovia.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zandrovia)
install(FILES ${PACKAGING}/zandrovia.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zandrovia-stage)
install(FILES ${PACKAGING_OUT}/copyright ${DEBIAN_CHANGELOG} ${CMAKE_SOURCE_DIR}/NOTICE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Written at configure time: the metainfo and the copyright file name the address.
configure_file(${PACKAGING}/zandrovia.metainfo.xml.in ${PACKAGING_OUT}/metainfo/zandrovia.metainfo.xml @ONLY)
configure_file(${PACKAGING}/copyright.in ${PACKAGING_OUT}/copyright @ONLY)
# The desktop entries need no folder of their own: the game finds its data where it
# was installed (the XDG data folders, and the one compiled in from this prefix).
foreach(entry zandrovia zandrovia-window)
  configure_file(${PACKAGING}/${entry}.desktop.in ${PACKAGING_OUT}/applications/${entry}.desktop @ONLY)
  install(FILES ${PACKAGING_OUT}/applications/${entry}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()

# The Debian package: cpack -G DEB.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrovia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZANDROVIA developers")
set(CPACK_PACKAGE_CONTACT "ZANDROVIA developers <zandrovia@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode arena shooter for two to four players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each player steers a smiling face across a large playfield, shoots one bullet
at a time, collects coins and items and dodges the roaming Orb; the last
player with energy wins. Two to four players share one keyboard, or play
against computer players of three levels, or online in rooms.
.
It plays in a terminal (code page 437 glyphs, 16 colours, speaker music), in
an SDL2 window with square-wave sound, or headless on virtual time. Every run
can be recorded and played back exactly. A stage tool checks, shows, unpacks
and packs stage files.")
# A Debian package lives in /usr, whatever this build's prefix.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)  # the install code above sees the package's own prefix
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZANDROVIA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
# CPack writes no Built-Using: the script adds it, naming the unifont the glyphs came from.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_built_using.cmake)
include(CPack)
