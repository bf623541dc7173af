# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
# The cache of cross-built libraries (Qt, SQLite, ...): a cache variable or the environment,
# handed on to CMake's try-compile projects too.
if(NOT KVORLAN_WINDOWS_PREFIX AND DEFINED ENV{KVORLAN_WINDOWS_PREFIX})
  set(KVORLAN_WINDOWS_PREFIX $ENV{KVORLAN_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KVORLAN_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${KVORLAN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# KVORLAN_WINDOWS_PREFIX may list several prefixes of that cache (Qt with
# SQLite, libxlsxwriter, GoogleTest); all are searched.
# Qt's host tools (moc, rcc, uic) come from the Linux Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Its CMake packages")
