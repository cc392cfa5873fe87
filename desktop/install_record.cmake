# What each `cmake --install` of a build put in place, kept for uninstall.cmake in
# <build>/install_manifests, one record per destination (DESTDIR and prefix): the files,
# and the folders and desktop caches the install made, which were not there before it.
# CMake's own install_manifest.txt keeps only the build's last install, and no folders.
# note_install_start() runs before the install's first file, record_install() after its last.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_caches.cmake)

set(install_records_folder install_manifests)

# DESTDIR as the install and the uninstall see it: "/" or a trailing slash changes nothing.
function(install_destdir out)
  string(REGEX REPLACE "/+$" "" destdir "$ENV{DESTDIR}")
  set(${out} "${destdir}" PARENT_SCOPE)
endfunction()

function(install_record_path build destdir prefix out)
  string(MD5 name "${destdir}\n${prefix}")
  set(${out} "${build}/${install_records_folder}/${name}.txt" PARENT_SCOPE)
endfunction()

# Sets record_destdir, record_prefix, record_share and the lists record_file, record_folder
# and record_cache from the record at `path`, one "<kind> <value>" a line.
function(read_install_record path)
  set(kinds destdir prefix share file folder cache)
  foreach(kind IN LISTS kinds)
    set(record_${kind})
  endforeach()
  file(STRINGS "${path}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z]+) (.*)$")
      list(APPEND record_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  foreach(kind IN LISTS kinds)
    set(record_${kind} "${record_${kind}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Notes the folders this install is about to make and the desktop caches already there. The
# folders come from a rehearsal: the same install into a scratch DESTDIR, whose folders are
# the ones the install needs.
function(note_install_start build datadir)
  if(INSTALL_REHEARSAL)
    return()
  endif()
  if(CMAKE_INSTALL_MANIFEST_FILES)
    message(FATAL_ERROR "The install's record starts after files were installed: ${CMAKE_INSTALL_MANIFEST_FILES}")
  endif()
  install_destdir(destdir)
  set(stage "${build}/install_rehearsal")
  file(REMOVE_RECURSE "${stage}")
  set(component)
  if(CMAKE_INSTALL_COMPONENT)
    set(component "-DCMAKE_INSTALL_COMPONENT=${CMAKE_INSTALL_COMPONENT}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} -DINSTALL_REHEARSAL=ON
      "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}" "-DCMAKE_INSTALL_CONFIG_NAME=${CMAKE_INSTALL_CONFIG_NAME}"
      ${component} -P "${build}/cmake_install.cmake"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "The install's rehearsal in ${stage} failed:\n${output}")
  endif()
  file(GLOB_RECURSE planned LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
  set(new_folders)
  foreach(path IN LISTS planned)
    if(IS_DIRECTORY "${stage}/${path}" AND NOT EXISTS "${destdir}/${path}")
      list(APPEND new_folders "${destdir}/${path}")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${stage}")
  # A DESTDIR that is not there yet is made too.
  set(dir "${destdir}")
  while(dir AND NOT EXISTS "${dir}")
    list(APPEND new_folders "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()

  set(share "${destdir}${CMAKE_INSTALL_PREFIX}/${datadir}")
  list_desktop_caches("${share}" caches)
  set(install_record_build "${build}" PARENT_SCOPE)
  set(install_record_share "${share}" PARENT_SCOPE)
  set(install_record_new_folders ${new_folders} PARENT_SCOPE)
  set(install_record_caches_before ${caches} PARENT_SCOPE)
endfunction()

# Writes the record of the install that has just ended, merged with an earlier record of the
# same destination: installed again, the folders and caches the first install made are
# there before the second, and still the first's to take away.
function(record_install)
  if(INSTALL_REHEARSAL)
    return()
  endif()
  install_destdir(destdir)
  set(file)
  foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND file "${destdir}${path}")
  endforeach()
  set(folder)
  foreach(dir IN LISTS install_record_new_folders)
    if(IS_DIRECTORY "${dir}")
      list(APPEND folder "${dir}")
    endif()
  endforeach()
  list_desktop_caches("${install_record_share}" cache)
  foreach(before IN LISTS install_record_caches_before)
    list(REMOVE_ITEM cache "${before}")
  endforeach()

  install_record_path("${install_record_build}" "${destdir}" "${CMAKE_INSTALL_PREFIX}" record)
  set(text "destdir ${destdir}\nprefix ${CMAKE_INSTALL_PREFIX}\nshare ${install_record_share}\n")
  if(EXISTS "${record}")
    read_install_record("${record}")
  endif()
  foreach(kind file folder cache)
    list(APPEND ${kind} ${record_${kind}})
    list(REMOVE_DUPLICATES ${kind})
    foreach(path IN LISTS ${kind})
      string(APPEND text "${kind} ${path}\n")
    endforeach()
  endforeach()
  file(WRITE "${record}" "${text}")
endfunction()
