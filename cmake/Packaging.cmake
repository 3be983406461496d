# Installation and packages: a .deb for Linux, a .zip for Windows.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME "wendrix")
set(CPACK_PACKAGE_VENDOR "Ketravo Wendrix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "List, hide, unhide and raise the desktop's windows")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ketravo Wendrix developers <wendrix@localhost>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://localhost/wendrix")

if(WIN32)
  install(TARGETS Wendrix RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "Wendrix-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS wendrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/linux/wendrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/linux/wendrix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/linux/wendrix-autohide.desktop
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  if(EXISTS ${PROJECT_SOURCE_DIR}/res/icons/wendrix.svg)
    install(FILES res/icons/wendrix.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
  foreach(_size 16 32 48 64 128 256)
    if(EXISTS ${PROJECT_SOURCE_DIR}/res/icons/wendrix-${_size}.png)
      install(FILES res/icons/wendrix-${_size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
              RENAME wendrix.png)
    endif()
  endforeach()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
  # The shared libraries' packages, found from the executable's dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The xcb platform plugin is a separate package that Qt loads at run time.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()

include(CPack)
