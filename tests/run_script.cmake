# SPDX-License-Identifier: GPL-2.0-or-later
# Runs one headless script test. The script's own header lines say how:
#   # args: --seed 7 --clock 86390     extra options of zandrovia
#   # status: 1                        the exit status expected (default 0)
#   # dir: data                        run in SOURCE_DIR/data instead of an empty folder
# The output (stdout) must equal NAME.expected next to the script.
file(STRINGS ${SCRIPT} header REGEX "^# (args|status|dir):")
set(args "")
set(expected_status 0)
set(dir "")
foreach(line ${header})
  if(line MATCHES "^# args: (.*)$")
    separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# status: ([0-9]+)")
    set(expected_status ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# dir: (.*)$")
    set(dir ${SOURCE_DIR}/${CMAKE_MATCH_1})
  endif()
endforeach()
get_filename_component(stem ${SCRIPT} NAME_WE)
if(dir STREQUAL "")
  set(dir ${WORK_DIR}/${stem})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
endif()
execute_process(COMMAND ${BINARY} --headless --script ${SCRIPT} ${args}
                WORKING_DIRECTORY ${dir}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX REPLACE "\\.script$" ".expected" expected_file ${SCRIPT})
if(NOT status EQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\n${errors}\n${output}")
endif()
if(EXISTS ${expected_file})
  file(READ ${expected_file} expected)
  if(NOT output STREQUAL expected)
    file(WRITE ${WORK_DIR}/${stem}.actual "${output}")
    message(FATAL_ERROR "output differs from ${expected_file}; got ${WORK_DIR}/${stem}.actual:\n${output}")
  endif()
endif()
