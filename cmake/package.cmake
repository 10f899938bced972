# SPDX-License-Identifier: MIT
# The Debian package (`make package`): CPack's DEB generator, with the
# copyright file and changelog that Debian expects in the documentation folder,
# and lintian overrides for what is so on purpose.

option(HANFONT_DEBIAN "Install the Debian copyright and changelog files (for the .deb)" OFF)

if(HANFONT_DEBIAN)
  configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  add_custom_command(OUTPUT ${changelog}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
                             ${changelog}
                     DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${changelog})
  install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME hanfont)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hanfont)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the hanfont authors <hanfont@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for 16x16 Hangul bitmap fonts in the 8x4x4 layout")
set(CPACK_PACKAGE_DESCRIPTION
    "Command-line tools for DOS-era Hangul bitmap fonts that compose every
syllable from 8 initial-consonant, 4 vowel and 4 final-consonant jamo sets
of 16x16 cells.

 - glyrelay converts an IYAGI font file into a plain full-size font file.
 - pixpare reduces every cell of a full-size font to WxH pixels.
 - hanfont shows a font as a PNG sheet or in the terminal, composes Hangul
   text with it, exports it as a BDF or OpenType bitmap font for modern
   tools (with Latin glyphs from another font) and as C source that composes
   Hangul on a microcontroller, reads an edited PNG sheet back into a font,
   converts between the font files, derives the jamo cells of any bitmap or
   outline font's syllables (BDF, .hex, or whatever FreeType reads), and
   reduces a font to a smaller cell legibly.

A sample font derived from GNU Unifont is included.")
set(CPACK_STRIP_FILES TRUE)
# Revision 1 of the upstream version: the changelog is then changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
