# Installation and packages: a .deb for Linux, a .zip for Windows.
#   cmake --build build/linux && cpack --config build/linux/CPackConfig.cmake
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME "wendrix")
set(CPACK_PACKAGE_VENDOR "Ketravo Wendrix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "List, hide, unhide and raise the desktop's windows")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's maintainer is the project. Debian wants an address with the name; no address
# of the project is published yet, so the default is one that can reach nobody (.invalid):
# set WENDRIX_MAINTAINER_ADDRESS when packaging for others.
set(WENDRIX_MAINTAINER_ADDRESS "maintainers@wendrix.invalid" CACHE STRING "The package maintainer's mail address")
set(WENDRIX_MAINTAINER "Ketravo Wendrix maintainers <${WENDRIX_MAINTAINER_ADDRESS}>")
set(CPACK_PACKAGE_CONTACT "${WENDRIX_MAINTAINER}")
# Packages carry the program without its symbols.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS Wendrix RUNTIME DESTINATION .)
  # With CR LF line ends, which every Windows text editor shows as lines.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "Wendrix-${PROJECT_VERSION}-win32")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
  # Debian's documentation folder is named after the package.
  set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

  # A package for each Debian release, built on that release: its library dependencies (ICU's
  # soname above all) are the release's own. The release stands in the version
  # (1.30.0-1~deb12, 1.30.0-1~deb13), so the packages of two releases never share a name.
  set(WENDRIX_DEB_RELEASE "" CACHE STRING "The .deb's release, e.g. 1~deb13 (empty: this machine's)")
  if(WENDRIX_DEB_RELEASE STREQUAL "")
    cmake_host_system_information(RESULT _os_id QUERY DISTRIB_ID)
    cmake_host_system_information(RESULT _os_version QUERY DISTRIB_VERSION_ID)
    string(REGEX REPLACE "^debian$" "deb" _os_id "${_os_id}")
    set(WENDRIX_DEB_RELEASE "1")
    if(_os_id AND _os_version)
      set(WENDRIX_DEB_RELEASE "1~${_os_id}${_os_version}")
    endif()
  endif()
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${WENDRIX_DEB_RELEASE})
  set(WENDRIX_DEB_VERSION "${PROJECT_VERSION}-${WENDRIX_DEB_RELEASE}")

  # The man page and the changelog go in compressed, as Debian's policy wants them; gzip -n
  # keeps the file's name and time out of the archive, so the package builds reproducibly.
  set(_gzipped)
  # The changelog's first line names the package's version, its trailer the maintainer.
  configure_file(${_linux}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
  set(_source_wendrix.1 ${_linux}/wendrix.1)
  set(_source_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
  foreach(_file wendrix.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${_file}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                       COMMAND gzip -9n -c ${_source_${_file}} > ${CMAKE_BINARY_DIR}/packaging/${_file}.gz
                       DEPENDS ${_source_${_file}} VERBATIM)
    list(APPEND _gzipped ${CMAKE_BINARY_DIR}/packaging/${_file}.gz)
  endforeach()
  add_custom_target(wendrix_packaging_docs ALL DEPENDS ${_gzipped})

  install(TARGETS wendrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_linux}/wendrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/wendrix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_linux}/copyright DESTINATION ${_docdir})
  # A version with a Debian revision (1.30.0-1~deb13) has its changelog under Debian's name.
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${_docdir} RENAME changelog.Debian.gz)
  install(FILES ${_linux}/wendrix-autohide.desktop ${_linux}/wendrix-background.desktop DESTINATION ${_docdir}/examples)
  if(WENDRIX_GNOME)
    # The GNOME Shell extension through which the program reaches GNOME's windows on Wayland,
    # in the form this release's GNOME Shell loads (cmake/GnomeExtension.cmake), and the list
    # of the programs it answers (root's file: the package's program).
    install(FILES ${WENDRIX_GNOME_EXTENSION_DIR}/metadata.json ${WENDRIX_GNOME_EXTENSION_DIR}/extension.js
            DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/wendrix@ketravo)
    install(FILES ${_linux}/gnome-callers DESTINATION ${CMAKE_INSTALL_DATADIR}/wendrix)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/wendrix.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(_size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/wendrix-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
            RENAME wendrix.png)
  endforeach()

  set(CPACK_GENERATOR "DEB")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
  # The extended description; CPack puts the summary above it.
  set(CPACK_PACKAGE_DESCRIPTION "Ketravo Wendrix lists the top-level windows of an X11 desktop, the
visible or the hidden ones, and hides a window (it leaves the screen and
the taskbar while its program keeps running), unhides it, raises it or
names the program behind it. Started with /AUTOHIDE it hides every window
on its AutoHide list and ends, for use at log-in.")
  # The shared libraries' packages, found from the executable's dependencies by
  # dpkg-shlibdeps (package dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # Qt loads its xcb platform plugin at run time, so no library dependency names the package
  # that carries it: qt6-qpa-plugins on some releases, libqt6gui6 itself on others. Ask dpkg
  # which package holds the plugin this build's Qt would load.
  if(WENDRIX_QT)
    find_package(Qt6 QUIET COMPONENTS Gui)
    if(TARGET Qt6::QXcbIntegrationPlugin)
      get_target_property(_plugin Qt6::QXcbIntegrationPlugin LOCATION)
      get_target_property(_gui Qt6::Gui LOCATION)
      set(_owners)
      foreach(_file ${_plugin} ${_gui})
        execute_process(COMMAND dpkg-query -S ${_file} OUTPUT_VARIABLE _owner
                        ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE "[:,].*" "" _owner "${_owner}")
        list(APPEND _owners "${_owner}")
      endforeach()
      list(GET _owners 0 _plugin_package)
      list(GET _owners 1 _gui_package)
      if(_plugin_package STREQUAL "")
        message(STATUS "Packaging: no Debian package holds ${_plugin}; the .deb cannot name it")
      elseif(NOT _plugin_package STREQUAL _gui_package)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_plugin_package}")
      endif()
    endif()
  endif()
endif()

include(CPack)
