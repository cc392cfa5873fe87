# The desktop's caches of what is installed under a `share` folder, each kept in the folder
# it describes: the MIME database in share/mime (every entry there but packages, built from
# share/mime/packages), share/applications/mimeinfo.cache and the icon theme's
# share/icons/hicolor/icon-theme.cache. Brought up to date, they show at once a tune type,
# a menu entry or an icon that came or went.
set(desktop_cache_folders mime applications icons/hicolor)

# For `folder`, one of desktop_cache_folders: cache_dir, cache_file (the file its tool
# writes there), cache_basis (what must be there for a cache to be made) and
# cache_command (the tool's command line; empty when the tool is missing).
macro(describe_desktop_cache share folder)
  set(cache_dir "${share}/${folder}")
  if(folder STREQUAL "mime")
    find_program(update_mime update-mime-database)
    set(cache_file "${cache_dir}/mime.cache")
    set(cache_basis "${cache_dir}/packages")
    set(cache_command ${update_mime} "${cache_dir}")
  elseif(folder STREQUAL "applications")
    find_program(update_desktop update-desktop-database)
    set(cache_file "${cache_dir}/mimeinfo.cache")
    set(cache_basis "${cache_dir}")
    set(cache_command ${update_desktop} -q "${cache_dir}")
  else()
    find_program(update_icons gtk-update-icon-cache)
    set(cache_file "${cache_dir}/icon-theme.cache")
    set(cache_basis "${cache_dir}/index.theme")
    set(cache_command ${update_icons} -q -f -t "${cache_dir}")
  endif()
  list(GET cache_command 0 cache_tool)
  if(NOT cache_tool)
    set(cache_command)
  endif()
endmacro()

# Sets `out` to the caches now under `share`, files and folders.
function(list_desktop_caches share out)
  file(GLOB caches LIST_DIRECTORIES true "${share}/mime/*")
  list(REMOVE_ITEM caches "${share}/mime/packages")
  foreach(folder applications icons/hicolor)
    describe_desktop_cache("${share}" ${folder})
    if(EXISTS "${cache_file}")
      list(APPEND caches "${cache_file}")
    endif()
  endforeach()
  set(${out} ${caches} PARENT_SCOPE)
endfunction()

# Brings the desktop's caches under `share` up to date with what is installed there,
# making those that are missing.
function(refresh_desktop_caches share)
  foreach(folder IN LISTS desktop_cache_folders)
    describe_desktop_cache("${share}" ${folder})
    if(cache_command AND EXISTS "${cache_basis}")
      execute_process(COMMAND ${cache_command})
    endif()
  endforeach()
endfunction()

# After an uninstall under `share`: the caches the install made (`made`) go once their
# folder holds nothing else for them to describe, and those left are brought up to date.
function(forget_desktop_caches share made)
  foreach(folder IN LISTS desktop_cache_folders)
    describe_desktop_cache("${share}" ${folder})
    set(made_here)
    foreach(cache IN LISTS made)
      cmake_path(IS_PREFIX cache_dir "${cache}" inside)
      if(inside)
        list(APPEND made_here "${cache}")
      endif()
    endforeach()
    if(made_here)
      if(folder STREQUAL "mime")
        file(GLOB_RECURSE described "${cache_basis}/*")
      else()
        file(GLOB_RECURSE described "${cache_dir}/*")
        list(REMOVE_ITEM described "${cache_file}")
      endif()
      if(NOT described)
        file(REMOVE_RECURSE ${made_here})
      endif()
    endif()
    if(cache_command AND EXISTS "${cache_file}")
      execute_process(COMMAND ${cache_command})
    endif()
  endforeach()
endfunction()
