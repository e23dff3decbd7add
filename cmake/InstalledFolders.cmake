# SPDX-License-Identifier: GPL-3.0-or-later
# The last install rule: every folder that holds an installed file, up to the prefix, may be
# read and entered by all (u+rwx,go+rx), whatever umask the install ran under, so that a
# package built under umask 077 holds the same 0755 folders as one built under 022. Within a
# staging folder (DESTDIR: cpack's, debhelper's) the prefix and the folders above it too; in
# a real prefix the folders above it are the system's and are left alone. Permissions are
# only added, so a folder's other bits (a set-group-ID /usr/local) stay as they are.
install(CODE [[
  set(brevanto_destdir "$ENV{DESTDIR}")
  set(brevanto_top "${brevanto_destdir}${CMAKE_INSTALL_PREFIX}")
  if(brevanto_destdir)
    set(brevanto_top "${brevanto_destdir}")
  endif()
  set(brevanto_folders)
  foreach(brevanto_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(FIND "${brevanto_file}" "${brevanto_destdir}" brevanto_at)
    if(brevanto_destdir AND NOT brevanto_at EQUAL 0)
      set(brevanto_file "${brevanto_destdir}${brevanto_file}")
    endif()
    get_filename_component(brevanto_folder "${brevanto_file}" DIRECTORY)
    string(FIND "${brevanto_folder}" "${brevanto_top}/" brevanto_at)
    while(brevanto_at EQUAL 0)
      list(APPEND brevanto_folders "${brevanto_folder}")
      get_filename_component(brevanto_folder "${brevanto_folder}" DIRECTORY)
      string(FIND "${brevanto_folder}" "${brevanto_top}/" brevanto_at)
    endwhile()
  endforeach()
  if(brevanto_destdir)
    list(APPEND brevanto_folders "${brevanto_destdir}")
  endif()
  list(REMOVE_DUPLICATES brevanto_folders)
  if(brevanto_folders)
    execute_process(COMMAND chmod u+rwx,go+rx ${brevanto_folders} COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])
