# The program's GNOME Shell extension (packaging/linux/gnome-extension/wendrix@ketravo), written
# into the build as the form the GNOME Shell it is built for loads: GNOME 43 and 44 load the old
# module form, 45 and later an ES module, and one uuid can hold only one of them. The Shell is
# that of the build host (`gnome-shell --version`; without one, Debian 12 means 43 and any other
# release 45 and later); WENDRIX_GNOME_SHELL names another. Sets WENDRIX_GNOME_EXTENSION_DIR, the
# folder of the written extension (extension.js, metadata.json), for the package and the tests.
include_guard(GLOBAL)

set(_detected "")
find_program(WENDRIX_GNOME_SHELL_EXECUTABLE gnome-shell)
if(WENDRIX_GNOME_SHELL_EXECUTABLE)
  execute_process(COMMAND ${WENDRIX_GNOME_SHELL_EXECUTABLE} --version OUTPUT_VARIABLE _version
                  ERROR_QUIET TIMEOUT 30)
  if(_version MATCHES "GNOME Shell ([0-9]+)")
    set(_detected ${CMAKE_MATCH_1})
  endif()
endif()
if(_detected STREQUAL "" AND EXISTS /etc/debian_version)
  file(STRINGS /etc/debian_version _debian LIMIT_COUNT 1)
  if(_debian MATCHES "^([0-9]+)" AND CMAKE_MATCH_1 LESS_EQUAL 12)
    set(_detected 43)
  endif()
endif()
if(_detected STREQUAL "")
  set(_detected 48)
endif()
set(WENDRIX_GNOME_SHELL ${_detected} CACHE STRING
    "The GNOME Shell major version the extension is built for (43, 44: the old module form; 45 and later: an ES module)")

if(WENDRIX_GNOME_SHELL LESS 45)
  set(_form 43)
  set(_versions [["43", "44"]])
else()
  set(_form 45)
  set(_versions [["45", "46", "47", "48"]])
endif()
message(STATUS "GNOME Shell extension: the form of GNOME ${_form} and later, for GNOME Shell ${WENDRIX_GNOME_SHELL}")

set(_source ${PROJECT_SOURCE_DIR}/packaging/linux/gnome-extension/wendrix@ketravo)
set(WENDRIX_GNOME_EXTENSION_DIR ${CMAKE_BINARY_DIR}/gnome-extension/wendrix@ketravo)
add_custom_command(
  OUTPUT ${WENDRIX_GNOME_EXTENSION_DIR}/extension.js ${WENDRIX_GNOME_EXTENSION_DIR}/metadata.json
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${_source} -DFORM=${_form} "-DVERSIONS=${_versions}"
          -DOUT=${WENDRIX_GNOME_EXTENSION_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/GnomeExtensionWrite.cmake
  DEPENDS ${_source}/service.js ${_source}/extension-${_form}.js ${_source}/metadata.json.in
          ${PROJECT_SOURCE_DIR}/cmake/GnomeExtensionWrite.cmake
  VERBATIM)
add_custom_target(wendrix_gnome_extension ALL
                  DEPENDS ${WENDRIX_GNOME_EXTENSION_DIR}/extension.js ${WENDRIX_GNOME_EXTENSION_DIR}/metadata.json)
