# The web page, built beside the native programs: this same source tree,
# configured again with emscripten's toolchain file (Debian's emscripten
# package), giflib, zlib, libpng, libjpeg-turbo and lcms2 built from their
# sources, as for Windows. The page lands in page/ of this build; its tests
# run in headless Chromium and compare it with the native programs.
find_program(HUESPIN_EMCC emcc)
find_program(HUESPIN_NODE node)
set(emscripten_toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT HUESPIN_EMCC OR NOT HUESPIN_NODE OR NOT EXISTS ${emscripten_toolchain})
    message(FATAL_ERROR "The web page needs emscripten and Node.js: on Debian, apt-get install "
        "emscripten")
endif()
foreach(source GIFLIB ZLIB PNG JPEG LCMS2)
    if(NOT HUESPIN_${source}_SOURCE)
        message(FATAL_ERROR "The web page builds its picture libraries from their sources: "
            "point HUESPIN_${source}_SOURCE at them (apt-get source)")
    endif()
endforeach()

include(ExternalProject)
set(web_dir ${PROJECT_BINARY_DIR}/web)
# emscripten's JavaScript helpers are found only through NODE_PATH where
# Node.js is not Debian's own; and this Node.js rejects an option emscripten
# gives it, unless told not to fetch.
set(with_node_path ${CMAKE_COMMAND} -E env NODE_PATH=${HUESPIN_NODE_PATH})
ExternalProject_Add(huespin_web
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${web_dir}
    CONFIGURE_COMMAND ${with_node_path} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
        -DCMAKE_TOOLCHAIN_FILE=${emscripten_toolchain}
        "-DCMAKE_CROSSCOMPILING_EMULATOR=${HUESPIN_NODE}$<SEMICOLON>--no-experimental-fetch"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
        -DHUESPIN_GIFLIB_SOURCE=${HUESPIN_GIFLIB_SOURCE}
        -DHUESPIN_ZLIB_SOURCE=${HUESPIN_ZLIB_SOURCE}
        -DHUESPIN_PNG_SOURCE=${HUESPIN_PNG_SOURCE}
        -DHUESPIN_JPEG_SOURCE=${HUESPIN_JPEG_SOURCE}
        -DHUESPIN_LCMS2_SOURCE=${HUESPIN_LCMS2_SOURCE}
    BUILD_COMMAND ${with_node_path} ${CMAKE_COMMAND} --build <BINARY_DIR>
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${web_dir}/page/huespin.wasm)
set(HUESPIN_PAGE_DIR ${web_dir}/page)

# The page's icons, for its manifest: drawn from the sample by a native
# program, beside the module in page/.
add_subdirectory(${PROJECT_SOURCE_DIR}/src/icon ${PROJECT_BINARY_DIR}/icon)
set(page_icons ${HUESPIN_PAGE_DIR}/icon-192.png ${HUESPIN_PAGE_DIR}/icon-512.png)
add_custom_command(OUTPUT ${page_icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HUESPIN_PAGE_DIR}
    COMMAND draw_icon 192 ${HUESPIN_PAGE_DIR}/icon-192.png 512 ${HUESPIN_PAGE_DIR}/icon-512.png
    DEPENDS draw_icon
    COMMENT "Drawing the web page's icons" VERBATIM)
add_custom_target(page_icons ALL DEPENDS ${page_icons})
