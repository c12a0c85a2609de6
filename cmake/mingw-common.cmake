# What both mingw-w64 toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR and VELMORA_MINGW_TRIPLE
# first. The runtime libraries are linked statically, so the programs and libraries need no DLL of
# the compiler's beside them. The POSIX threads flavour of the compiler: GoogleTest needs std::mutex,
# which the win32 flavour lacks.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
