# huespin.exe for Windows 95, 98 and ME, which runs on every later Windows
# too: built beside the Windows programs with the 32-bit compiler, by this
# same source tree configured again, and shipped with them.
find_program(HUESPIN_I686_COMPILER i686-w64-mingw32-g++-win32)
if(NOT HUESPIN_I686_COMPILER)
    message(FATAL_ERROR "huespin.exe for Windows 95 needs MinGW-w64's 32-bit compiler: on "
        "Debian, apt-get install g++-mingw-w64-i686-win32")
endif()
include(ExternalProject)
set(windows95_dir ${PROJECT_BINARY_DIR}/windows95)
ExternalProject_Add(huespin_windows95
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${windows95_dir}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686-windows95.cmake
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${windows95_dir}/huespin.exe)
set(HUESPIN_WINDOWS95_EXE ${windows95_dir}/huespin.exe)
