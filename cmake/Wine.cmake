# Windows programs run under wine: 64-bit ones under wine64, 32-bit ones under wine32's loader in a
# 32-bit prefix. Each build has a wine prefix of its own, with the substitutes' folder on the program
# search path (the PCI library is needed at load time).
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(VELMORA_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
    set(VELMORA_WINEARCH win64)
  else()
    find_program(VELMORA_WINE wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
    set(VELMORA_WINEARCH win32)
  endif()
  find_program(VELMORA_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
  # A wine that this system cannot start runs nothing: a 32-bit one needs a kernel that runs 32-bit
  # programs, which some kernels are started without (ia32_emulation=off).
  if(VELMORA_WINE)
    execute_process(COMMAND ${VELMORA_WINE} --version RESULT_VARIABLE WineStatus OUTPUT_QUIET ERROR_QUIET)
    if(NOT WineStatus EQUAL 0)
      set(VELMORA_WINDOWS_TESTS_NOT_RUN "${VELMORA_WINE} --version does not run here (status ${WineStatus})")
      if(VELMORA_WINEARCH STREQUAL "win32")
        string(APPEND VELMORA_WINDOWS_TESTS_NOT_RUN
               "; a 32-bit wine needs a kernel that runs 32-bit programs (not one started with ia32_emulation=off)")
      endif()
      unset(VELMORA_WINE)
    endif()
  else()
    set(VELMORA_WINDOWS_TESTS_NOT_RUN "no ${VELMORA_WINEARCH} wine in /usr/lib/wine")
  endif()
  # The reason also goes into the build folder, where `make test-windows` shows it.
  if(VELMORA_WINDOWS_TESTS_NOT_RUN)
    message(WARNING "The Windows tests of this build will not run: ${VELMORA_WINDOWS_TESTS_NOT_RUN}")
    file(WRITE ${CMAKE_BINARY_DIR}/windows-tests-not-run.txt "${VELMORA_WINDOWS_TESTS_NOT_RUN}\n")
  else()
    file(REMOVE ${CMAKE_BINARY_DIR}/windows-tests-not-run.txt)
  endif()
  if(VELMORA_WINE AND VELMORA_WINESERVER)
    string(REPLACE "/" "\\" VELMORA_SIM_DIR_WINDOWS "Z:${VELMORA_SIM_DIR}")
    set(VELMORA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    # The script that runs one program of this build under wine (cmake/wine-run.in).
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
    # The prefix is made with the build, so that CTest finds it ready; its registry is on disk once
    # the server that wineboot started has ended.
    add_custom_command(OUTPUT ${VELMORA_WINEPREFIX}/system.reg
                       COMMAND ${CMAKE_BINARY_DIR}/wine-run wineboot --init
                       COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${VELMORA_WINEPREFIX} ${VELMORA_WINESERVER} -w
                       COMMENT "Preparing the wine prefix ${VELMORA_WINEPREFIX}")
    add_custom_target(wineprefix ALL DEPENDS ${VELMORA_WINEPREFIX}/system.reg)
  endif()
endif()
