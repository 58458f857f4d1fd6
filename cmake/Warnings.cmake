# Warnings on our own targets only; outside headers come in as SYSTEM includes. They stop the
# build only with KLARVINE_WERROR (on in the presets CI builds), so that a packager's newer
# compiler is never stopped by a warning it has learnt since.
option(KLARVINE_WERROR "Treat warnings on the project's own targets as errors" OFF)
function(our_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KLARVINE_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
            $<$<BOOL:${KLARVINE_WERROR}>:-Werror>)
    endif()
endfunction()
