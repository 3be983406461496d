# Cross build for 32-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-i686).
# The posix thread model gives std::thread and std::mutex; everything is linked statically,
# so Wendrix.exe and the test programs need no DLL beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(WENDRIX_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${WENDRIX_MINGW_TRIPLE}-gcc-posix ${WENDRIX_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${WENDRIX_MINGW_TRIPLE}-g++-posix ${WENDRIX_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WENDRIX_MINGW_TRIPLE}-windres REQUIRED)

# Headers, libraries and packages come from the target's tree only; tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WENDRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release programs carry no symbols (the static runtime brings megabytes of them).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# GCC 12 warns of overlapping copies inside std::string's own code when it inlines string
# concatenation at -O3 (a false alarm of that compiler's -Wrestrict); it is not ours to fix.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
