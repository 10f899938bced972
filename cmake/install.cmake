# SPDX-License-Identifier: MIT
# What `make install` and the package put beside the programs: compressed
# manual pages, the documentation and the sample fonts.

if(NOT WIN32)
  file(GLOB HANFONT_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
  set(compressed_pages)
  foreach(page IN LISTS HANFONT_MAN_PAGES)
    get_filename_component(name ${page} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    # -n keeps name and time out of the header, so the package is reproducible.
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${page} ${compressed}
                       DEPENDS ${page} VERBATIM)
    list(APPEND compressed_pages ${compressed})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
  install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES samples/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.samples.md)
file(GLOB HANFONT_SAMPLE_FONTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.iyg ${PROJECT_SOURCE_DIR}/samples/*.fnt
     ${PROJECT_SOURCE_DIR}/samples/*.hex)
install(FILES ${HANFONT_SAMPLE_FONTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/hanfont)
