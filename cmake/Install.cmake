# `cmake --install <build> --prefix P` lays the game out as a desktop game:
#   P/bin/joinwright                                     the program
#   P/share/joinwright/                                  the asset folder (found from bin/ as ../share/joinwright)
#   P/share/applications/<id>.desktop                    the menu entry
#   P/share/icons/hicolor/{64x64,128x128,256x256,scalable}/apps/<id>.{png,svg}   drawn by tools/icongen
#   P/share/metainfo/<id>.metainfo.xml                   the software-centre entry
#   P/share/man/man6/joinwright.6                        the manual page
#   P/share/doc/joinwright/LICENSE                       the terms and the third-party notices
include(GNUInstallDirs)
set(JW_APP_ID "com.tollendal.joinwright" CACHE STRING "Desktop and software-centre id of the game")
# The software-centre entry links the game's web page and the screenshots it serves (as
# <url>/screenshots/<name>.png, the pictures of docs/screenshots). A store build sets the real address.
set(JW_WEB_URL "https://joinwright.tollendal.example" CACHE STRING "Web page of the game (metainfo)")

install(TARGETS joinwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/joinwright)

set(_pkg ${CMAKE_SOURCE_DIR}/packaging)
configure_file(${_pkg}/joinwright.desktop.in ${CMAKE_BINARY_DIR}/packaging/${JW_APP_ID}.desktop @ONLY)
configure_file(${_pkg}/joinwright.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${JW_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${JW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${JW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/Icons/joinwright-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${JW_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/Icons/joinwright.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${JW_APP_ID}.svg)
install(FILES ${_pkg}/joinwright.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/joinwright)
