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
# One library per folder; a folder without sources is an interface library, which the
# layers above link all the same.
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

# brinemoor_write_link_graph(file): one line per library and program of the project,
# "<target> <folder> <linked targets...>", the folder relative to the source tree and the
# linked targets those it names directly (PUBLIC, PRIVATE and INTERFACE alike; the
# toolkits by their imported names, such as PkgConfig::SDL2). tools/check-sources reads it
# to hold the links to the order of the layers.
function(brinemoor_write_link_graph file)
  set(lines "")
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$" OR target STREQUAL "brinemoor_settings")
        continue()
      endif()
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(usage ${target} INTERFACE_LINK_LIBRARIES)
      if(usage)
        list(APPEND links ${usage})
      endif()
      set(names "")
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(TARGET ${link} AND NOT link STREQUAL "brinemoor_settings")
          list(APPEND names ${link})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES names)
      file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${folder})
      list(JOIN names " " joined)
      string(APPEND lines "${target} ${where}/ ${joined}\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "${lines}")
endfunction()
