# Cross-builds the Windows program on Linux with mingw-w64. The -posix compilers: the default
# thread model has no std::mutex, and GoogleTest needs it. libgcc and libstdc++ are linked
# statically, so that the .exe needs only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAPRENIA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAPRENIA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAPRENIA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KAPRENIA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KAPRENIA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# GCC 12 at -O2 warns falsely that `"text" + std::string` may copy overlapping memory (its bug
# 105329); with warnings as errors that would stop the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
