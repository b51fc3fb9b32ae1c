# Links a MinGW-w64 program against crtdll.dll, the C runtime that every
# Windows 95 has, instead of msvcrt.dll, which a retail Windows 95 lacks:
# the compiler's own specs, with the runtime library swapped, plus what the
# static C++ runtime asks of msvcrt.dll that crtdll.dll lacks.
function(huespin_link_against_crtdll target)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpspecs
        OUTPUT_VARIABLE specs RESULT_VARIABLE failed)
    set(runtime "-lmoldname -lmingwex -lmsvcrt -lkernel32")
    string(FIND "${specs}" "${runtime}" found)
    if(failed OR found EQUAL -1)
        message(FATAL_ERROR "${CMAKE_C_COMPILER}'s specs do not link msvcrt.dll as expected "
            "(\"${runtime}\"), so they cannot be made to link crtdll.dll")
    endif()
    string(REPLACE "${runtime}" "-lmingwex -lcrtdll -lkernel32" specs "${specs}")
    set(specs_file ${CMAKE_CURRENT_BINARY_DIR}/crtdll.specs)
    file(WRITE ${specs_file} "${specs}")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/system/crtdll_compat.c)
    target_link_options(${target} PRIVATE -specs=${specs_file} -static -s
        # Windows 95 loads no image that asks for a later system.
        -Wl,--major-os-version=4,--minor-os-version=0
        -Wl,--major-subsystem-version=4,--minor-subsystem-version=0)
endfunction()
