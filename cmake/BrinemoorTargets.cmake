# Compile settings shared by every target of the project.
add_library(brinemoor_settings INTERFACE)
target_compile_options(brinemoor_settings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
target_include_directories(brinemoor_settings INTERFACE ${PROJECT_SOURCE_DIR})
if(BRINEMOOR_WERROR)
  target_compile_options(brinemoor_settings INTERFACE -Werror)
endif()
# GCC's "undefined" leaves out float-to-integer casts of values outside the integer's
# range, so they are asked for by name (clang's includes them; naming them costs nothing).
if(BRINEMOOR_SANITIZE)
  target_compile_options(brinemoor_settings INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(brinemoor_settings INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(BRINEMOOR_FUZZ)
  # Instrument every library for coverage; the fuzz targets add the libFuzzer driver.
  target_compile_options(brinemoor_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(brinemoor_settings INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# brinemoor_library(name [sources...] [DEPS libs...])
# One library per folder; a folder without sources yet is an interface library
# so that others can already depend on it.
function(brinemoor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PUBLIC brinemoor_settings ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE brinemoor_settings ${ARG_DEPS})
  endif()
endfunction()
