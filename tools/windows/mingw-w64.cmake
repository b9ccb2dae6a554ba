# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers of the -posix flavour
# (std::thread and std::jthread need its winpthreads). Used for Qt, hidapi and the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
# Libraries and headers come from the MinGW root and the prefixes named
# in KESTA_WINDOWS_PREFIXES (the cached Qt and hidapi, separated by ';' in the environment, so
# that CMake's checks of the compiler see them too); programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} $ENV{KESTA_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
