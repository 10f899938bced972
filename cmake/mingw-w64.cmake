# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HANFONT_MINGW x86_64-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 one lacks.
set(CMAKE_C_COMPILER ${HANFONT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HANFONT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HANFONT_MINGW}-windres)

# Headers and libraries (zlib from libz-mingw-w64-dev, libpng built into the
# build folder) only from the Windows root; programs from the build machine.
set(HANFONT_WINDOWS_DEPS "" CACHE PATH "Where the Windows build of libpng is installed")
set(CMAKE_FIND_ROOT_PATH /usr/${HANFONT_MINGW} ${HANFONT_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static zlib, not the import library of zlib1.dll.
set(ZLIB_LIBRARY /usr/${HANFONT_MINGW}/lib/libz.a CACHE FILEPATH "zlib for Windows")
set(ZLIB_INCLUDE_DIR /usr/${HANFONT_MINGW}/include CACHE PATH "zlib headers for Windows")

# Self-contained .exe files: no libstdc++, libgcc or winpthread DLL to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests run the .exe files under wine.
find_program(HANFONT_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(HANFONT_WINE wine64)
if(HANFONT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HANFONT_WINE})
endif()
