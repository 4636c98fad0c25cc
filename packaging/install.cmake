# `cmake --install` and CPack: the game, its content and a launcher in a
# standard prefix. The installed game finds its content from its own place
# (bin/ -> share/nightjar/content, app/options.cpp), so the prefix can move.
include(GNUInstallDirs)

install(TARGETS nightjar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nightjar/content)
# Debian keeps a package's licence as share/doc/<package>/copyright.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nightjar RENAME copyright)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.nightjar.game.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.nightjar.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256 512)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/nightjar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME nightjar.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nightjar)
set(CPACK_PACKAGE_VENDOR "Nightjar developers")
set(CPACK_PACKAGE_CONTACT "Nightjar developers <developers@nightjar.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Single-player, mission-based third-person shooter")
set(CPACK_PACKAGE_DESCRIPTION "Ten missions of waves, objectives and sabotage, played with keyboard and mouse or by touch.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the game links (SDL2 and its libraries, Recast) are
# found by dpkg-shlibdeps; the GL driver is loaded by SDL at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl1")
include(CPack)
