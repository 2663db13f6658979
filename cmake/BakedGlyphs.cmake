# SPDX-License-Identifier: GPL-2.0-or-later
# The program's built-in glyphs: bake-glyphs reads Debian's unifont at build time into
# a generated source, compiled into the console kit. The table is never committed.
#   include(cmake/BakedGlyphs.cmake)      after zandrovia_console_media exists
set(ZANDROVIA_UNIFONT /usr/share/unifont/unifont.hex CACHE FILEPATH
    "The GNU Unifont .hex file that the built-in glyphs are made from")
if(NOT EXISTS ${ZANDROVIA_UNIFONT})
  message(FATAL_ERROR "${ZANDROVIA_UNIFONT} is missing: the built-in glyphs are made from it "
                      "(on Debian and Ubuntu: apt install unifont)")
endif()

set(BAKER_SOURCES ${CMAKE_SOURCE_DIR}/cmake/bake_glyphs.cpp ${CMAKE_SOURCE_DIR}/src/console/media/glyphs.cpp
                  ${CMAKE_SOURCE_DIR}/src/console/core/cp437.cpp)
set(BAKER_HEADERS ${CMAKE_SOURCE_DIR}/src/console/media/glyphs.h ${CMAKE_SOURCE_DIR}/src/console/core/core.h
                  ${CMAKE_SOURCE_DIR}/src/console/console.h)
set(BAKED_GLYPHS ${CMAKE_BINARY_DIR}/generated/baked_glyphs.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

if(CMAKE_CROSSCOMPILING)
  # The browser build's compiler makes programs this machine cannot run directly: the
  # baker is built with the machine's own compiler.
  find_program(HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(BAKER ${CMAKE_BINARY_DIR}/generated/bake-glyphs)
  add_custom_command(OUTPUT ${BAKED_GLYPHS}
    COMMAND ${HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}/src ${BAKER_SOURCES} -o ${BAKER}
    COMMAND ${BAKER} ${ZANDROVIA_UNIFONT} ${BAKED_GLYPHS}
    DEPENDS ${BAKER_SOURCES} ${BAKER_HEADERS} ${ZANDROVIA_UNIFONT}
    COMMENT "Baking the glyphs of ${ZANDROVIA_UNIFONT}" VERBATIM)
else()
  add_executable(bake-glyphs ${BAKER_SOURCES})
  target_include_directories(bake-glyphs PRIVATE ${CMAKE_SOURCE_DIR}/src)
  add_custom_command(OUTPUT ${BAKED_GLYPHS}
    COMMAND bake-glyphs ${ZANDROVIA_UNIFONT} ${BAKED_GLYPHS}
    DEPENDS bake-glyphs ${ZANDROVIA_UNIFONT}
    COMMENT "Baking the glyphs of ${ZANDROVIA_UNIFONT}" VERBATIM)
endif()
target_sources(zandrovia_console_media PRIVATE ${BAKED_GLYPHS})
