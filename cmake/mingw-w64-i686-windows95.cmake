# Cross-builds huespin.exe for every Windows from 95 to 11 with Debian's
# MinGW-w64 for 32-bit x86 (package g++-mingw-w64-i686-win32: the win32
# thread model, as the posix one pulls in functions Windows 95 lacks).
# Only huespin is built, linked statically against crtdll.dll, which every
# Windows 95 has, rather than msvcrt.dll, which a retail Windows 95 lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-win32)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-win32)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(HUESPIN_WINDOWS_95 ON CACHE BOOL "Build huespin alone, for Windows 95 to 11" FORCE)
