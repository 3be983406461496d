# What the desktop suites (tests/x11, matrix, sway, kwin, gnome) take from here: the test clients
# (wendrix_x11_client; wendrix_wayland_client with the Qt toolkit), built once whichever suite
# comes first, and xcb (PkgConfig::WENDRIX_TEST_XCB) for the tests that read an X desktop
# themselves.
include_guard(GLOBAL)

if(NOT TARGET wendrix_x11_client)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/tests/desktop)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(WENDRIX_TEST_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
