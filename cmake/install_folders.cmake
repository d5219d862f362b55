# Run first by every install (cmake --install, with --strip or DESTDIR, and cpack's own): defines
# tessivar_make_folder(), which the install calls for each folder before it puts files there.

# Makes FOLDER and every folder above it that is missing, each with the modes of
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS (0755) whatever the umask: file(INSTALL) would make
# them under the umask, and root's umask 077 would hide the documentation and the completions
# from every other user. Folders already there keep their mode.
function(tessivar_make_folder folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  set(missing)
  while(NOT IS_DIRECTORY "${folder}")
    list(PREPEND missing "${folder}")
    get_filename_component(parent "${folder}" DIRECTORY)
    if(parent STREQUAL folder)
      break()
    endif()
    set(folder "${parent}")
  endwhile()
  foreach(folder IN LISTS missing)
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endforeach()
endfunction()
