# SPDX-License-Identifier: MIT
# Windows builds of the programs: UTF-8 arguments and file names through the
# application manifest, and the .zip for users.
enable_language(RC)

foreach(program IN ITEMS pixpare glyrelay hanfont)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/utf8.rc)
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/windows-zip.cmake)
