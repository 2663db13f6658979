# SPDX-License-Identifier: GPL-2.0-or-later
# Compiles one include against a layer's include folder, as the build would, and
# checks the outcome: a layer sees the layers below it, and a layer above stays
# out of sight.
#   cmake -DCOMPILER=c++ -DLAYER_DIR=.../layers/match -DINCLUDE=display/panel.h -DEXPECT=fail -P layer_check.cmake
string(MAKE_C_IDENTIFIER "${INCLUDE}" probe)
set(probe ${WORK_DIR}/${probe}.cpp)
file(WRITE ${probe} "#include \"${INCLUDE}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${LAYER_DIR} ${probe}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(EXPECT STREQUAL "fail")
  if(status EQUAL 0)
    message(FATAL_ERROR "${LAYER_DIR} reaches ${INCLUDE}, a layer above it")
  endif()
  if(NOT errors MATCHES "No such file")
    message(FATAL_ERROR "${INCLUDE} failed for another reason than being out of sight:\n${errors}")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "${LAYER_DIR} cannot include ${INCLUDE}:\n${errors}")
endif()
