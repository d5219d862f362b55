# The modules under src/: one static library each, tessivar_MODULE, linked to the modules that
# layers.txt lets it use. Included by the top-level CMakeLists.txt. Afterwards
# tessivar_libraries names every module's library, and the global property tessivar_unit_tests
# holds the modules' unit tests.

# tessivar_module(NAME SOURCES files... [POSIX files...] [WINDOWS files...] [TESTS files...]
#                 [POSIX_TESTS files...])
# Called by src/NAME/CMakeLists.txt, with paths in that folder: the library tessivar_NAME of
# SOURCES and the files of the system being built for, and the module's unit tests.
function(tessivar_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;POSIX;WINDOWS;TESTS;POSIX_TESTS")
  set(sources ${arg_SOURCES})
  set(tests ${arg_TESTS})
  if(WIN32)
    list(APPEND sources ${arg_WINDOWS})
  else()
    list(APPEND sources ${arg_POSIX})
    list(APPEND tests ${arg_POSIX_TESTS})
  endif()
  add_library(tessivar_${name} STATIC ${sources})
  target_include_directories(tessivar_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY tessivar_unit_tests ${tests})
endfunction()

# layers.txt: "module: the modules it uses", one line each.
set(layers_file ${PROJECT_SOURCE_DIR}/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${layers_file})
file(STRINGS ${layers_file} layer_lines REGEX "^[a-z]")
set(tessivar_modules)
foreach(line IN LISTS layer_lines)
  if(NOT line MATCHES "^([a-z0-9_]+):(.*)$")
    message(FATAL_ERROR "layers.txt: \"${line}\" is not \"module: modules it uses\"")
  endif()
  set(module ${CMAKE_MATCH_1})
  separate_arguments(uses_${module} UNIX_COMMAND "${CMAKE_MATCH_2}")
  list(APPEND tessivar_modules ${module})
endforeach()

set(tessivar_libraries)
foreach(module IN LISTS tessivar_modules)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${module}/CMakeLists.txt)
    message(FATAL_ERROR "layers.txt names the module ${module}, which has no src/${module}/CMakeLists.txt")
  endif()
  add_subdirectory(src/${module})
  list(APPEND tessivar_libraries tessivar_${module})
endforeach()
foreach(module IN LISTS tessivar_modules)
  foreach(used IN LISTS uses_${module})
    if(NOT TARGET tessivar_${used})
      message(FATAL_ERROR "layers.txt: ${module} uses ${used}, which is no module")
    endif()
    target_link_libraries(tessivar_${module} PUBLIC tessivar_${used})
  endforeach()
endforeach()
