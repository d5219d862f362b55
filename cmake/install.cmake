# Installing, and the packages: a Debian package on Linux, a zip on Windows. Included by the
# top-level CMakeLists.txt once the program's target exists.
# Folders made by an install are 0755 whatever the umask (see the package's folders below). CMake
# makes the folders of file(INSTALL) under the umask, these modes notwithstanding: on Linux each
# install rule goes through tessivar_install(), which makes its folder first.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(GNUInstallDirs)
set(tessivar_binary ${CMAKE_CURRENT_BINARY_DIR})

if(WIN32)
  # The zip: the program, a README for Windows (in Chinese and English), the sample anthology,
  # the licence and the notices of what the program carries, and the PowerShell completion.
  install(TARGETS tessivar RUNTIME DESTINATION .)
  install(FILES packaging/windows/README.txt examples/Tessivar.txt packaging/windows/NOTICES.txt
    completions/tessivar.ps1 DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tessivar-${PROJECT_VERSION}-windows)
else()
  install(SCRIPT cmake/install_folders.cmake)
  # install() with these arguments, once the folder of its DESTINATION (under the prefix unless
  # absolute, and under DESTDIR) and those above it are made as tessivar_make_folder() says.
  function(tessivar_install)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" DESTINATION "")
    set(folder "${arg_DESTINATION}")
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "\${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    install(CODE "tessivar_make_folder(\"\$ENV{DESTDIR}${folder}\")")
    install(${ARGN})
  endfunction()

  tessivar_install(TARGETS tessivar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Debian's policy wants the manual page and the changelog compressed, without a name or a
  # time in the gzip header, so that a rebuild gives the same bytes.
  configure_file(doc/tessivar.1.in ${tessivar_binary}/tessivar.1 @ONLY)
  configure_file(packaging/debian/changelog.in ${tessivar_binary}/changelog @ONLY)
  foreach(name tessivar.1 changelog)
    add_custom_command(OUTPUT ${tessivar_binary}/${name}.gz
      COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${tessivar_binary}/${name}
        ${tessivar_binary}/${name}.gz
      DEPENDS ${tessivar_binary}/${name}
      VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL
    DEPENDS ${tessivar_binary}/tessivar.1.gz ${tessivar_binary}/changelog.gz)
  tessivar_install(FILES ${tessivar_binary}/tessivar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  tessivar_install(FILES ${tessivar_binary}/changelog.gz packaging/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  tessivar_install(FILES examples/Tessivar.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # The completions, where each shell looks for those of packages.
  tessivar_install(FILES completions/tessivar.bash RENAME tessivar
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  # zsh looks for packages' completions in share/zsh/vendor-completions under /usr (Debian's place)
  # but in share/zsh/site-functions under /usr/local. Left empty, the folder is chosen when
  # installing, by the prefix then in force: cpack installs under /usr whatever prefix was
  # configured, and the package must keep Debian's place.
  set(TESSIVAR_ZSH_COMPLETION_DIR "" CACHE STRING
    "Where the zsh completion goes, under the prefix (empty: zsh/vendor-completions in DATADIR \
under /usr, else zsh/site-functions)")
  if(TESSIVAR_ZSH_COMPLETION_DIR)
    tessivar_install(FILES completions/_tessivar DESTINATION ${TESSIVAR_ZSH_COMPLETION_DIR})
  else()
    install(CODE "
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(zsh_folder vendor-completions)
      else()
        set(zsh_folder site-functions)
      endif()
      tessivar_make_folder(
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
        TYPE FILE FILES \"${CMAKE_CURRENT_SOURCE_DIR}/completions/_tessivar\")")
  endif()
  tessivar_install(FILES completions/tessivar.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
endif()

set(CPACK_PACKAGE_NAME tessivar)
set(CPACK_PACKAGE_CONTACT "tessivar developers <tessivar@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Look up poems in a Chinese poetry anthology kept as one text file")
# The extended description, one line of the package's control file each (80 columns at most).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "tessivar reads an anthology of Chinese poems kept as one plain-text file"
  "(GBK by default; also GB18030, Big5, CP950 or UTF-8) and asks for a poem's"
  "title or a few characters of any verse. It shows every line that holds them,"
  "inside its poem and under its section heading, two hits at a time."
  "Loose search (-l) passes over punctuation, spaces, width, case and"
  "traditional or simplified forms; fuzzy search (-Z) allows a few characters"
  "wrong, left out or added. -p shows each poem that holds a hit once, whole;"
  "-q looks up the entries given and exits, and with -c gives only how many"
  "hits each has. Options used every time can go in a configuration file"
  "(~/.config/tessivar/config). The dialogue is in Simplified Chinese."
  "A sample anthology is in /usr/share/doc/tessivar/examples.")
# Both packages carry a stripped program.
set(CPACK_STRIP_FILES ON)
# Folders the package or an install makes are 0755 whatever the builder's umask: lintian refuses
# others, and a reader could not list the documentation.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_folders.cmake)
include(CPack)
