# Debian's header-only JSON library (and, for velmora-run, the option parser). A native build takes
# the installed package's CMake target. A cross build for Windows reaches the headers through a
# folder of the build's own that holds only their folders: adding the host's /usr/include itself
# would mix glibc's headers into a Windows build.
add_library(velmora_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(VELMORA_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(COPY ${VELMORA_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third-party)
  target_include_directories(velmora_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third-party)
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  target_link_libraries(velmora_json INTERFACE nlohmann_json::nlohmann_json)
endif()
add_library(velmora_cli11 INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(VELMORA_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${VELMORA_CLI11_INCLUDE}/CLI DESTINATION ${CMAKE_BINARY_DIR}/third-party)
  target_include_directories(velmora_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third-party)
else()
  find_package(CLI11 2.1 REQUIRED)
  target_link_libraries(velmora_cli11 INTERFACE CLI11::CLI11)
endif()
