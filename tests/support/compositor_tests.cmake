# The test programs of a backend for a desktop served by a script inside its compositor (kwin,
# gnome), laid out the same way in tests/<desktop>/:
#   unit/...                  the headless tests (the sources given), in the headless suite
#   *.cpp                     the tests on its headless desktop, wendrix_<desktop>_tests: run by
#                             its suite inside tests/desktop/<desktop>-session.sh, never on the
#                             caller's desktop (so not a ctest test); only with the Qt toolkit
#   helpers/<desktop>_hider.cpp  the program's part in the kill test: its own code hides windows
#                             and waits to be killed
include_guard(GLOBAL)

function(wendrix_add_compositor_tests desktop)
  set(_unit wendrix_${desktop}_unit_tests)
  add_executable(${_unit} ${ARGN})
  target_link_libraries(${_unit} PRIVATE wendrix_${desktop} GTest::gtest_main)
  target_include_directories(${_unit} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  gtest_discover_tests(${_unit} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

  if(NOT WENDRIX_QT)
    return()
  endif()
  include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../desktop/clients.cmake)
  set(_tests wendrix_${desktop}_tests)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)  # not unit/
  add_executable(${_tests} ${_sources})
  target_link_libraries(${_tests} PRIVATE wendrix_${desktop} wendrix_app wendrix_window_system_contract
                        wendrix_compositor_test_support GTest::gtest_main)
  add_dependencies(${_tests} wendrix_wayland_client wendrix_x11_client)
  set(_hider wendrix_${desktop}_hider)
  add_executable(${_hider} helpers/${desktop}_hider.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../support/compositor_hider.cpp)
  target_include_directories(${_hider} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${_hider} PRIVATE wendrix_${desktop} wendrix_app)
  add_dependencies(${_tests} ${_hider})
endfunction()
