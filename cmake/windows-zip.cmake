# SPDX-License-Identifier: MIT
# hanfont-VERSION-win64.zip of a Windows build: the programs (stripped), README, LICENSE,
# the sample fonts and the manual pages as plain UTF-8 text.

find_program(HANFONT_GROFF groff REQUIRED)
find_program(HANFONT_ZIP zip REQUIRED)

set(name hanfont-${PROJECT_VERSION}-win64)
set(stage ${PROJECT_BINARY_DIR}/zip/${name})
set(archive ${PROJECT_BINARY_DIR}/${name}.zip)

set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${archive}
             COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/samples ${stage}/man)
set(depends)
foreach(program IN ITEMS pixpare glyrelay hanfont)
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}
                      COMMAND ${CMAKE_STRIP} ${stage}/$<TARGET_FILE_NAME:${program}>)
  list(APPEND depends ${program})
endforeach()
list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                                 ${stage})
file(GLOB samples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*)
list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${samples} ${stage}/samples)
file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
foreach(page IN LISTS pages)
  get_filename_component(page_name ${page} NAME)
  # -P-cbou: plain characters, no terminal escapes and no overstriking.
  list(APPEND commands COMMAND sh -c "\"$0\" -mandoc -Tutf8 -P-cbou \"$1\" > \"$2\"" ${HANFONT_GROFF} ${page}
                               ${stage}/man/${page_name}.txt)
endforeach()
list(APPEND commands COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/zip ${HANFONT_ZIP} -q -r -X ${archive}
                             ${name})

add_custom_command(OUTPUT ${archive} ${commands}
                   DEPENDS ${depends} ${samples} ${pages} ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                   COMMENT "Packing ${name}.zip" VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${archive})
