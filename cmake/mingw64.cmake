# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64 (posix threads, for
# std::mutex and std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# The strip step splits the debug info off with the cross binutils (cmake/Bundle.cmake).
set(CMAKE_OBJCOPY x86_64-w64-mingw32-objcopy CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLLs beside the module or the test host: everything is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The Windows libraries cross-built from Debian's sources by tools/win-deps.sh (cairo for the
# editor, wxWidgets for the setup program), in its cache prefix unless -DKLARVINE_WIN_DEPS says.
if(NOT KLARVINE_WIN_DEPS)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/win-deps.sh --prefix
        OUTPUT_VARIABLE KLARVINE_WIN_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KLARVINE_WIN_DEPS)
if(NOT CMAKE_IN_TRY_COMPILE AND NOT EXISTS ${KLARVINE_WIN_DEPS}/.complete)
    message(FATAL_ERROR "No Windows libraries at ${KLARVINE_WIN_DEPS}: run tools/win-deps.sh first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${KLARVINE_WIN_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${KLARVINE_WIN_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(wxWidgets_CONFIG_EXECUTABLE ${KLARVINE_WIN_DEPS}/bin/wx-config)
