# SPDX-License-Identifier: MIT
# WOFF2 through Google's encoder, built from Debian's own woff2 source package
# (fetched once at configure time by cmake/debian-source.sh into the build
# folder) against Debian's Brotli (libbrotli-dev): Debian ships libwoff2 as a
# shared library only, which a static hanfont cannot link, and built with a
# line of logging on standard error for every font. Debian has no Brotli for
# Windows: that build leaves WOFF2 out, and its woff2 and webfont say so.
function(hanfont_use_woff2 target)
  if(WIN32)
    return()
  endif()
  set(deps ${PROJECT_BINARY_DIR}/deps)
  if(NOT EXISTS ${deps}/lib/libwoff2enc.a)
    message(STATUS "Building libwoff2 from Debian's woff2 source package")
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian-source.sh ${deps}/apt woff2
      OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot fetch Debian's woff2 source package")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${deps}/woff2-build -DCMAKE_BUILD_TYPE=Release
      -DBUILD_SHARED_LIBS=OFF -DNOISY_LOGGING=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -Wno-dev -Wno-deprecated
      OUTPUT_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
      execute_process(COMMAND ${CMAKE_COMMAND} --build ${deps}/woff2-build --target woff2enc OUTPUT_QUIET
        RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "cannot build libwoff2 from ${source}")
    endif()
    file(MAKE_DIRECTORY ${deps}/lib ${deps}/include)
    file(COPY ${source}/include/woff2 DESTINATION ${deps}/include)
    file(COPY ${deps}/woff2-build/libwoff2common.a DESTINATION ${deps}/lib)
    file(COPY ${deps}/woff2-build/libwoff2enc.a DESTINATION ${deps}/lib)
  endif()
  if(HANFONT_STATIC)
    find_library(HANFONT_BROTLIENC NAMES libbrotlienc.a REQUIRED)
    find_library(HANFONT_BROTLICOMMON NAMES libbrotlicommon.a REQUIRED)
  else()
    find_library(HANFONT_BROTLIENC NAMES brotlienc REQUIRED)
    find_library(HANFONT_BROTLICOMMON NAMES brotlicommon REQUIRED)
  endif()
  target_include_directories(${target} PRIVATE ${deps}/include)
  target_link_libraries(${target} PUBLIC ${deps}/lib/libwoff2enc.a ${deps}/lib/libwoff2common.a
    ${HANFONT_BROTLIENC} ${HANFONT_BROTLICOMMON})
  target_compile_definitions(${target} PUBLIC HANFONT_WOFF2)
endfunction()
