# Cross build for 32-bit Windows with mingw-w64 (i686-w64-mingw32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Double arithmetic in SSE2 registers, as on x86-64: the compiler's default x87 unit keeps 80 bits
# between steps, so a figure on a boundary could come out on the other side in this build alone.
# long double stays the x87's extended precision on both targets.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# The programs may use the whole 4 GB that 64-bit Windows gives a large-address-aware 32-bit
# process: nothing here keeps addresses in signed integers, and the memory check looks at the
# largest free block.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
