# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The posix-threads variant of the compiler: the program's std::thread and
# std::mutex need it (the win32 variant has neither).  Programs run under
# Wine when CMake needs to run one (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RACKBOOK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RACKBOOK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RACKBOOK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RACKBOOK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RACKBOOK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(RACKBOOK_WINE wine)
if(RACKBOOK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${RACKBOOK_WINE})
endif()
