# cmake --install build --prefix P lays the game out as a Linux desktop program:
#   P/bin/tarrowind, P/bin/tarrowind-level
#   P/share/tarrowind/graphics, P/share/tarrowind/sounds   (found from bin/ at run time)
#   P/share/applications, P/share/metainfo, P/share/mime/packages, P/share/icons/hicolor
# and CPack turns the same layout into a .deb (cpack -G DEB in the build folder).
include(GNUInstallDirs)

install(TARGETS tarrowind tarrowind-level RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/graphics/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarrowind/graphics
        FILES_MATCHING PATTERN "*.svg" PATTERN "*.json")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/packs/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarrowind/packs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/sounds/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarrowind/sounds
        FILES_MATCHING PATTERN "*.wav")

# The desktop icons, drawn at build time from one SVG.
add_executable(tw-icon tools/icon/icon.cpp)
target_link_libraries(tw-icon PRIVATE PkgConfig::RSVG PkgConfig::CAIRO)
set(TW_ICON_SVG ${PROJECT_SOURCE_DIR}/dist/icons/tarrowind.svg)
set(TW_ICON_PNGS "")
foreach(size 48 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}/tarrowind.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
        COMMAND tw-icon ${TW_ICON_SVG} ${size} ${png}
        DEPENDS tw-icon ${TW_ICON_SVG}
        VERBATIM)
    list(APPEND TW_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tw_icons ALL DEPENDS ${TW_ICON_PNGS})
install(FILES ${TW_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/dist/tarrowind.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/io.github.tarrowind.Tarrowind.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/dist/tarrowind-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tarrowind.xml)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarrowind)
set(CPACK_PACKAGE_VENDOR "Tarrowind developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time grid puzzle game with a dog, four kids and a level editor")
set(CPACK_PACKAGE_CONTACT "Tarrowind developers <tarrowind@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The package carries the programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# The shared libraries the executables link, as dpkg-shlibdeps finds them; the fonts are
# looked up by name at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
