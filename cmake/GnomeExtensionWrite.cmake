# Writes the GNOME Shell extension (see GnomeExtension.cmake):
#   cmake -DSOURCE=DIR -DFORM=43|45 -DVERSIONS='"45", "46"' -DOUT=DIR -P GnomeExtensionWrite.cmake
# extension.js is the wrapper of that form with service.js set in at its marker line.
file(READ ${SOURCE}/extension-${FORM}.js _wrapper)
file(READ ${SOURCE}/service.js _service)
string(FIND "${_wrapper}" "//@SERVICE@\n" _at)
if(_at LESS 0)
  message(FATAL_ERROR "${SOURCE}/extension-${FORM}.js has no //@SERVICE@ line")
endif()
string(REPLACE "//@SERVICE@\n" "${_service}" _extension "${_wrapper}")
file(READ ${SOURCE}/metadata.json.in _metadata)
string(REPLACE "@SHELL_VERSIONS@" "${VERSIONS}" _metadata "${_metadata}")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/extension.js "${_extension}")
file(WRITE ${OUT}/metadata.json "${_metadata}")
