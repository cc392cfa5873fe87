# Takes away what the installs of a build put in place, as each recorded it
# (install_record.cmake): its files, then the desktop caches and the folders it made, once
# nothing else is in them; the caches that were there before are brought up to date, which
# takes the tune type, the menu entry and the icon out of them. It takes every install
# recorded for the DESTDIR it runs with (none: the installs straight onto this machine), or
# only the one into PREFIX (an absolute path) when that is set.
#   [DESTDIR=<dir>] [PREFIX=<prefix>] cmake -DBUILD=<build> -P uninstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)

install_destdir(destdir)
string(REGEX REPLACE "(.)/+$" "\\1" prefix "$ENV{PREFIX}")
file(GLOB records "${BUILD}/${install_records_folder}/*.txt")
set(recorded)
set(uninstalled)
foreach(record IN LISTS records)
  read_install_record("${record}")
  list(APPEND recorded "${record_destdir}${record_prefix}")
  if(NOT record_destdir STREQUAL destdir OR (prefix AND NOT record_prefix STREQUAL prefix))
    continue()
  endif()
  foreach(path IN LISTS record_file)
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      file(REMOVE "${path}")
    endif()
  endforeach()
  forget_desktop_caches("${record_share}" "${record_cache}")
  # Deepest first: a folder is empty, if it is to be, once the folders made in it are gone.
  set(made ${record_folder} ${record_cache})
  list(SORT made)
  list(REVERSE made)
  foreach(dir IN LISTS made)
    file(GLOB entries LIST_DIRECTORIES true "${dir}/*")
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}" AND NOT entries)
      file(REMOVE_RECURSE "${dir}")
    endif()
  endforeach()
  file(REMOVE "${record}")
  list(APPEND uninstalled "${record_destdir}${record_prefix}")
  message(STATUS "Uninstalled from ${record_destdir}${record_prefix}")
endforeach()

if(NOT uninstalled)
  if(NOT prefix)
    set(prefix " (any prefix)")
  endif()
  set(known "no install is recorded; run cmake --install first")
  if(recorded)
    list(JOIN recorded "\n  " known)
    set(known "the installs recorded:\n  ${known}")
  endif()
  message(FATAL_ERROR "Nothing of this build is recorded as installed in ${destdir}${prefix}: ${known}")
endif()
