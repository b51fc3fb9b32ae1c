# The picture libraries: giflib, which reads GIF and writes the preview's
# GIF, and zlib, libpng, libjpeg-turbo and Little CMS 2, which the other
# decoders call. A native build links the installed ones, statically when
# the programs are; a cross build has none installed, so each is built
# here from Debian's source package with the same compiler.
#
# PNG is read with libpng rather than a smaller decoder such as libspng:
# Debian ships libpng's security fixes steadily, and it is the library the
# user's own system already trusts with the same files.
set(HUESPIN_GIFLIB_SOURCE "" CACHE PATH
    "giflib's sources (apt-get source giflib), built here instead of an installed giflib")
set(HUESPIN_ZLIB_SOURCE "" CACHE PATH
    "zlib's sources (apt-get source zlib), built here instead of an installed zlib")
set(HUESPIN_PNG_SOURCE "" CACHE PATH
    "libpng's sources (apt-get source libpng1.6), built here instead of an installed libpng")
set(HUESPIN_JPEG_SOURCE "" CACHE PATH
    "libjpeg-turbo's sources (apt-get source libjpeg-turbo), built here instead of an installed one")
set(HUESPIN_LCMS2_SOURCE "" CACHE PATH
    "Little CMS 2's sources (apt-get source lcms2), built here instead of an installed lcms2")

# The libraries' own code is not ours to hold to our warnings.
function(huespin_third_party target)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
endfunction()

# find_package for a library that must be there, at least the version
# given after the three arguments if any, static where the programs are
# linked statically.
macro(huespin_find_library package debian_package source_option)
    if(link_statically)
        set(saved_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
        set(CMAKE_FIND_LIBRARY_SUFFIXES ${CMAKE_STATIC_LIBRARY_SUFFIX})
    endif()
    find_package(${package} ${ARGN})
    if(link_statically)
        set(CMAKE_FIND_LIBRARY_SUFFIXES ${saved_suffixes})
    endif()
    if(NOT ${package}_FOUND)
        string(STRIP "${package} ${ARGN}" wanted)
        message(FATAL_ERROR "${wanted} was not found: on Debian, apt-get install "
            "${debian_package}; for a cross build, point ${source_option} at its sources")
    endif()
endmacro()

if(HUESPIN_GIFLIB_SOURCE)
    add_library(huespin_giflib STATIC)
    foreach(file dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c
            openbsd-reallocarray.c)
        target_sources(huespin_giflib PRIVATE ${HUESPIN_GIFLIB_SOURCE}/${file})
    endforeach()
    target_include_directories(huespin_giflib SYSTEM PUBLIC ${HUESPIN_GIFLIB_SOURCE})
    huespin_third_party(huespin_giflib)
    add_library(GIF::GIF ALIAS huespin_giflib)
else()
    huespin_find_library(GIF libgif-dev HUESPIN_GIFLIB_SOURCE 5.1)
endif()

# zlib: its own CMake is not run, since it renames zconf.h inside the
# source tree; its C files alone make the library. An installed libpng
# finds its installed zlib itself.
if(HUESPIN_ZLIB_SOURCE)
    add_library(huespin_zlib STATIC)
    foreach(file adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr
            zutil)
        target_sources(huespin_zlib PRIVATE ${HUESPIN_ZLIB_SOURCE}/${file}.c)
    endforeach()
    target_include_directories(huespin_zlib SYSTEM PUBLIC ${HUESPIN_ZLIB_SOURCE})
    huespin_third_party(huespin_zlib)
    add_library(ZLIB::ZLIB ALIAS huespin_zlib)
elseif(HUESPIN_PNG_SOURCE)
    huespin_find_library(ZLIB zlib1g-dev HUESPIN_ZLIB_SOURCE)
endif()

# libpng, with the configuration its sources ship for builds without its
# own scripts.
if(HUESPIN_PNG_SOURCE)
    set(png_config_dir ${CMAKE_CURRENT_BINARY_DIR}/libpng-config)
    configure_file(${HUESPIN_PNG_SOURCE}/scripts/pnglibconf.h.prebuilt
        ${png_config_dir}/pnglibconf.h COPYONLY)
    add_library(huespin_png STATIC)
    foreach(file png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
            pngtrans pngwio pngwrite pngwtran pngwutil)
        target_sources(huespin_png PRIVATE ${HUESPIN_PNG_SOURCE}/${file}.c)
    endforeach()
    target_include_directories(huespin_png SYSTEM PUBLIC ${HUESPIN_PNG_SOURCE} ${png_config_dir})
    # Only its C code, whatever the processor: its files for each
    # processor's own instructions are not built.
    target_compile_definitions(huespin_png PRIVATE
        PNG_ARM_NEON_OPT=0 PNG_MIPS_MSA_OPT=0 PNG_POWERPC_VSX_OPT=0 PNG_INTEL_SSE_OPT=0)
    target_link_libraries(huespin_png PUBLIC ZLIB::ZLIB)
    huespin_third_party(huespin_png)
    add_library(PNG::PNG ALIAS huespin_png)
else()
    huespin_find_library(PNG libpng-dev HUESPIN_PNG_SOURCE)
endif()

# libjpeg-turbo is built by its own CMake, as a project of its own (so its
# tests stay out of ours), without its assembly code and without the
# TurboJPEG library, which nothing here uses.
if(HUESPIN_JPEG_SOURCE)
    include(ExternalProject)
    set(jpeg_dir ${CMAKE_CURRENT_BINARY_DIR}/libjpeg-turbo)
    set(jpeg_library
        ${jpeg_dir}/${CMAKE_STATIC_LIBRARY_PREFIX}jpeg${CMAKE_STATIC_LIBRARY_SUFFIX})
    set(jpeg_arguments
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
        -DENABLE_SHARED=0 -DWITH_SIMD=0 -DWITH_TURBOJPEG=0
        # On Windows its default is a drive letter, which a cross build
        # cannot take.
        -DCMAKE_INSTALL_PREFIX=${jpeg_dir}/unused-install)
    if(CMAKE_TOOLCHAIN_FILE)
        # Taken relative to the build folder, then to the sources, as CMake
        # itself takes it.
        get_filename_component(toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE
            BASE_DIR ${CMAKE_BINARY_DIR})
        if(NOT EXISTS ${toolchain})
            get_filename_component(toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE
                BASE_DIR ${CMAKE_SOURCE_DIR})
        endif()
        list(APPEND jpeg_arguments -DCMAKE_TOOLCHAIN_FILE=${toolchain})
    endif()
    if(EMSCRIPTEN)
        # Emscripten's CMake runs its size checks under node and misreads
        # them; WebAssembly's sizes are known.
        # CMake's size check reads the HAVE_ variables only to see that they
        # are set, which it does not count as a use.
        list(APPEND jpeg_arguments --no-warn-unused-cli
            -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4)
    endif()
    ExternalProject_Add(huespin_jpeg_build
        SOURCE_DIR ${HUESPIN_JPEG_SOURCE}
        BINARY_DIR ${jpeg_dir}
        CMAKE_ARGS ${jpeg_arguments}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${jpeg_library})
    # jconfig.h is made in the build folder, which must exist for CMake to
    # accept it as an include folder before the build makes it.
    file(MAKE_DIRECTORY ${jpeg_dir})
    add_library(huespin_jpeg STATIC IMPORTED GLOBAL)
    set_target_properties(huespin_jpeg PROPERTIES
        IMPORTED_LOCATION ${jpeg_library}
        INTERFACE_INCLUDE_DIRECTORIES "${HUESPIN_JPEG_SOURCE};${jpeg_dir}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${HUESPIN_JPEG_SOURCE};${jpeg_dir}")
    add_dependencies(huespin_jpeg huespin_jpeg_build)
    add_library(JPEG::JPEG ALIAS huespin_jpeg)
else()
    huespin_find_library(JPEG libjpeg62-turbo-dev HUESPIN_JPEG_SOURCE)
endif()

# Little CMS 2 converts colour profiles. Its C files alone make the
# library, as zlib's do. Debian ships it only as a shared library: a build
# linked statically without its sources links the converter, alone, against
# the shared one.
if(HUESPIN_LCMS2_SOURCE)
    file(GLOB lcms2_files ${HUESPIN_LCMS2_SOURCE}/src/*.c)
    add_library(huespin_lcms2 STATIC ${lcms2_files})
    target_include_directories(huespin_lcms2 SYSTEM PUBLIC ${HUESPIN_LCMS2_SOURCE}/include)
    if(EMSCRIPTEN)
        # The page runs on one thread.
        target_compile_definitions(huespin_lcms2 PRIVATE CMS_NO_PTHREADS=1)
    elseif(UNIX)
        find_package(Threads REQUIRED)
        target_link_libraries(huespin_lcms2 PRIVATE m Threads::Threads)
    endif()
    huespin_third_party(huespin_lcms2)
    add_library(LCMS2::LCMS2 ALIAS huespin_lcms2)
else()
    find_path(LCMS2_INCLUDE_DIR lcms2.h)
    if(link_statically)
        find_library(LCMS2_STATIC_LIBRARY
            ${CMAKE_STATIC_LIBRARY_PREFIX}lcms2${CMAKE_STATIC_LIBRARY_SUFFIX})
    endif()
    find_library(LCMS2_LIBRARY lcms2)
    if(NOT LCMS2_INCLUDE_DIR OR NOT LCMS2_LIBRARY)
        message(FATAL_ERROR "Little CMS 2 was not found: on Debian, apt-get install "
            "liblcms2-dev; for a cross build, point HUESPIN_LCMS2_SOURCE at its sources")
    endif()
    add_library(LCMS2::LCMS2 UNKNOWN IMPORTED)
    set_target_properties(LCMS2::LCMS2 PROPERTIES
        IMPORTED_LOCATION ${LCMS2_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${LCMS2_INCLUDE_DIR})
    if(LCMS2_STATIC_LIBRARY)
        find_package(Threads REQUIRED)
        set_target_properties(LCMS2::LCMS2 PROPERTIES
            IMPORTED_LOCATION ${LCMS2_STATIC_LIBRARY}
            INTERFACE_LINK_LIBRARIES "m;Threads::Threads")
    elseif(link_statically)
        set(lcms2_only_shared ON)
        message(STATUS "No static Little CMS 2 is installed: huespin-convert links the shared "
            "one (for a self-contained converter, point HUESPIN_LCMS2_SOURCE at its sources)")
    endif()
endif()
