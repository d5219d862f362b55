# Run first by every install (cmake --install, with --strip or DESTDIR, and cpack's own): defines
# tessivar_make_folder(), which the install calls for each folder before it puts files there.

# Makes FOLDER and every folder above it that is missing, each with the modes of
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS (0755) whatever the umask: file(INSTALL) would make
# them under the umask, and root's umask 077 would hide the documentation and the completions
# from every other user. Folders already there keep their mode.
function(tessivar_make_folder folder)
  # Not made canonical: a prefix such as /opt/a/../b makes /opt/a too, as mkdir -p does.
  if(NOT IS_ABSOLUTE "${folder}")
    get_filename_component(folder "${folder}" ABSOLUTE)
  endif()
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  set(missing)
  while(NOT IS_DIRECTORY "${folder}")
    # "a/.." and "a/." name folders made or found on the way.
    get_filename_component(name "${folder}" NAME)
    if(NOT name STREQUAL ".." AND NOT name STREQUAL ".")
      list(PREPEND missing "${folder}")
    endif()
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
