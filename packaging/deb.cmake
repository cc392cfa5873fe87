# The Debian package, made with `cpack -G DEB` in a build folder. Its dependencies come
# from the shared libraries the programs link (dpkg-shlibdeps), its copyright file from
# LICENSE, and its changelog from the version and release date above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonquill)
set(CPACK_PACKAGE_VENDOR "the Tonquill authors")
set(CPACK_PACKAGE_CONTACT "The Tonquill authors <tunes@tonquill.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tune recorder for the PC speaker")
set(CPACK_PACKAGE_DESCRIPTION
  "Tonquill is a PC-speaker tune recorder for today's desktops. A 15-key\n"
  "piano on a 640x480, 16-colour screen plays square-wave tones like the\n"
  "speaker of an old PC. Play it from the keyboard or with the mouse, record\n"
  "what you play with its timing, play it back, and keep tunes in small .zel\n"
  "files.\n"
  ".\n"
  "tonquill-export writes a tune as a table, JSON, WAV, FLAC, MIDI, an RTTTL\n"
  "ringtone or a beep command line, or the recorder's screen as a PNG picture.\n"
  "tonquill-import makes a tune of a MIDI file, an RTTTL ringtone or beep\n"
  "command lines.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries found: on Wayland, SDL draws the window's title bar through a
# libdecor plugin, which libdecor itself only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")

set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tonquill)

# copyright: Debian's machine-readable format around the text of LICENSE, whose blank
# lines become " ." as the format asks.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE license_text)
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " license_text "${license_text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

# changelog.gz: the release, dated as Debian's changelog format wants.
execute_process(COMMAND date -u -R -d "${TONQUILL_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE TONQUILL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -c changelog > changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${package_doc_dir})

include(CPack)
