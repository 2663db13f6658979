# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build (emcmake): the game as zandrovia.js + zandrovia.wasm, the speaker
# as speaker.wasm for the audio worklet, and the page, all in ZANDROVIA_WEB_OUTPUT.
#   include(src/console/web/web.cmake)    after zandrovia exists, when EMSCRIPTEN
set(ZANDROVIA_WEB_OUTPUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page is put together")
set(WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

# The game's waits give the thread back to the browser (ASYNCIFY); no emscripten ports:
# the page draws and sounds with the browser's own canvas and Web Audio.
target_link_options(zandrovia PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[zandrovia_web_sleep] -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]
  "SHELL:--js-library ${WEB_DIR}/web_console.js" "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/net/client/browser_link.js")
set_target_properties(zandrovia PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZANDROVIA_WEB_OUTPUT}
                      LINK_DEPENDS "${WEB_DIR}/web_console.js;${CMAKE_SOURCE_DIR}/src/net/client/browser_link.js")

add_executable(speaker ${WEB_DIR}/speaker.cpp ${CMAKE_SOURCE_DIR}/src/console/media/synth.cpp)
target_include_directories(speaker PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(speaker PRIVATE ZANDROVIA_SPEAKER=1)
target_link_options(speaker PRIVATE --no-entry -sSTANDALONE_WASM -sALLOW_MEMORY_GROWTH=1)
set_target_properties(speaker PROPERTIES SUFFIX ".wasm" RUNTIME_OUTPUT_DIRECTORY ${ZANDROVIA_WEB_OUTPUT})

# The page's modules are page.js and the page_*.js it imports, all beside index.html.
file(GLOB PAGE_MODULES CONFIGURE_DEPENDS ${WEB_DIR}/page*.js)
# index.html carries the version and the address of the source.
configure_file(${WEB_DIR}/index.html ${ZANDROVIA_WEB_OUTPUT}/index.html @ONLY)
set(PAGE_FILES ${PAGE_MODULES} ${WEB_DIR}/speaker_worklet.js ${CMAKE_SOURCE_DIR}/data/KORVAX.MAP)
set(PAGE_COPIES)
foreach(file ${PAGE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${ZANDROVIA_WEB_OUTPUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${ZANDROVIA_WEB_OUTPUT}/${name} DEPENDS ${file} VERBATIM)
  list(APPEND PAGE_COPIES ${ZANDROVIA_WEB_OUTPUT}/${name})
endforeach()
add_custom_target(web-page ALL DEPENDS ${PAGE_COPIES} zandrovia speaker)
