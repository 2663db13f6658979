# SPDX-License-Identifier: GPL-2.0-or-later
# Plays one recorded run back headless to its end. It plays in the folder that holds the
# recording when that folder has its own KORVAX.MAP, in an empty folder when it was
# recorded without a stage file, and with the bundled stages (data/) otherwise. The
# replay must end as the recorded run did (status 0) and print NAME.expected: the final
# screen and the fingerprint of the final state.
file(STRINGS ${RECORDING} stage REGEX "^stage " LIMIT_COUNT 1)
get_filename_component(here ${RECORDING} DIRECTORY)
get_filename_component(stem ${RECORDING} NAME_WE)
if(stage STREQUAL "stage none")
  set(dir ${WORK_DIR}/${stem})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
elseif(EXISTS ${here}/KORVAX.MAP)
  set(dir ${here})
else()
  set(dir ${SOURCE_DIR}/data)
endif()
execute_process(COMMAND ${BINARY} --headless --replay ${RECORDING} --to-end
                WORKING_DIRECTORY ${dir}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0\n${errors}\n${output}")
endif()
string(REGEX REPLACE "\\.rec$" ".expected" expected_file ${RECORDING})
file(READ ${expected_file} expected)
if(NOT output STREQUAL expected)
  file(WRITE ${WORK_DIR}/${stem}.actual "${output}")
  message(FATAL_ERROR "output differs from ${expected_file}; got ${WORK_DIR}/${stem}.actual:\n${output}")
endif()
