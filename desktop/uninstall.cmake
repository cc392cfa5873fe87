# Removes what the last `cmake --install` of this build put in place (under DESTDIR when
# that is set), then brings the desktop's caches up to date, which takes the tune type,
# the menu entry and the icon out of them.
#   cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/desktop_caches.cmake)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (run cmake --install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(share "")
foreach(file IN LISTS installed)
  set(path "$ENV{DESTDIR}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
  endif()
  if(file MATCHES "^(.*/share)/mime/packages/[^/]+$")
    set(share "$ENV{DESTDIR}${CMAKE_MATCH_1}")
  endif()
endforeach()

if(share)
  refresh_desktop_caches("${share}")
endif()
