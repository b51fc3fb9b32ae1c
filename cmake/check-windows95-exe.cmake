# Fails unless EXE is one that Windows 95 starts: a PE32 image for i386
# that asks for an operating system and subsystem of at most version 4.0
# and imports from KERNEL32.dll and crtdll.dll alone, from KERNEL32.dll
# only the functions listed in KERNEL32_LIST.
# Run with: cmake -DOBJDUMP=... -DEXE=... -DKERNEL32_LIST=... -P check-windows95-exe.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
    string(JOIN "" why ${ARGN})
    message(FATAL_ERROR "${EXE}: ${why}, so Windows 95 will not start it")
endfunction()

execute_process(COMMAND ${OBJDUMP} -f -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -f -p ${EXE} failed")
endif()

if(NOT dump MATCHES "file format pei-i386" OR NOT dump MATCHES "Magic[ \t]+010b")
    fail("it is not a PE32 image for i386")
endif()
foreach(field OSystem Subsystem)
    string(REGEX MATCH "Major${field}Version[ \t]+([0-9]+)" ignored "${dump}")
    set(major ${CMAKE_MATCH_1})
    string(REGEX MATCH "Minor${field}Version[ \t]+([0-9]+)" ignored "${dump}")
    set(minor ${CMAKE_MATCH_1})
    if(major STREQUAL "" OR major GREATER 4 OR (major EQUAL 4 AND minor GREATER 0))
        fail("it asks for ${field} version ${major}.${minor}, beyond 4.0")
    endif()
    message(STATUS "${field} version ${major}.${minor}")
endforeach()

file(STRINGS ${KERNEL32_LIST} lines REGEX "^[A-Za-z]")
set(allowed "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[A-Za-z0-9_]+" name "${line}")
    list(APPEND allowed ${name})
endforeach()

# The import tables: each DLL's name, then a line per function it gives.
string(REGEX MATCH "The Import Tables.*" imports "${dump}")
string(REGEX REPLACE "\n" ";" import_lines "${imports}")
set(dll "")
set(checked 0)
foreach(line IN LISTS import_lines)
    if(line MATCHES "DLL Name: (.+)$")
        string(TOLOWER "${CMAKE_MATCH_1}" dll)
        if(NOT dll MATCHES "^(kernel32|crtdll)\\.dll$")
            fail("it imports from ${CMAKE_MATCH_1}")
        endif()
    elseif(dll STREQUAL "kernel32.dll" AND line MATCHES "^\t[0-9a-f]+[ \t]+[0-9]+[ \t]+([A-Za-z0-9_]+)")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed)
            fail("it imports KERNEL32's ${CMAKE_MATCH_1}, which is not on the list of what "
                "Windows 95 exports (${KERNEL32_LIST})")
        endif()
        math(EXPR checked "${checked} + 1")
    endif()
endforeach()
if(checked EQUAL 0)
    fail("no KERNEL32 import was found to check")
endif()
message(STATUS "${checked} KERNEL32 imports, all on the list of what Windows 95 exports")
