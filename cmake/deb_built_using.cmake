# SPDX-License-Identifier: GPL-2.0-or-later
# Run by cpack after the DEB generator: adds "Built-Using: unifont (= VERSION)" to each
# package's control file, since every binary carries glyphs compiled from that package.
execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" unifont
                OUTPUT_VARIABLE built_using RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR built_using STREQUAL "")
  message(FATAL_ERROR "cannot find the version of the unifont package for Built-Using")
endif()
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "\nBuilt-Using: [^\n]*" "" control "${control}")
  string(REPLACE "\nDescription:" "\nBuilt-Using: ${built_using}\nDescription:" control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
