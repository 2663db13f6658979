# SPDX-License-Identifier: GPL-2.0-or-later
# zandrovia_layer(NAME FOLDERS f... [FILES file...] [EXCLUDE file...] SEES part... [LINKS layer...])
#
# One static library per layer of the program, zandrovia_NAME, from the sources of the
# folders (paths under src/). A layer compiles against its own include folder, made
# here of links to the parts of src/ it may see (a folder such as match or console/core,
# or console.h alone), so an include that reaches up the layers or across to a
# neighbour finds no file and the build stops.
set(ZANDROVIA_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)

function(zandrovia_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;FILES;EXCLUDE;SEES;LINKS" ${ARGN})
  set(sources)
  foreach(folder ${LAYER_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file ${LAYER_FILES})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/src/${file})
  endforeach()
  foreach(file ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${file})
  endforeach()
  if(NOT name STREQUAL "console_audio")
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/console/media/audio_sdl.cpp
                             ${CMAKE_SOURCE_DIR}/src/console/media/pads_sdl.cpp)
  endif()

  set(dir ${ZANDROVIA_LAYER_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(part ${LAYER_SEES})
    if(part STREQUAL "console.h")
      set(part console/console.h)
    endif()
    get_filename_component(parent ${dir}/${part} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${part} ${dir}/${part} SYMBOLIC)
  endforeach()

  add_library(zandrovia_${name} STATIC ${sources})
  target_include_directories(zandrovia_${name} PRIVATE ${dir})
  foreach(link ${LAYER_LINKS})
    target_link_libraries(zandrovia_${name} PUBLIC zandrovia_${link})
  endforeach()
endfunction()
