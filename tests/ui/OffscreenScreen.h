#pragma once
// The screens of Qt's offscreen platform, which take their size from a configuration file: one such
// screen written, and the current test run again in a child started on a screen of its own at a
// scale factor, as a user starts the program on that screen.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/ChildRun.h"

namespace velmora_test {

// One screen of Width x Height device pixels at 96 dpi, named Name, in the file the platform reads.
inline void WriteOffscreenScreen(const std::filesystem::path& File, const char* Name, int Width, int Height) {
  std::ofstream(File) << "{\"screens\": [{\"name\": \"" << Name << "\", \"x\": 0, \"y\": 0, \"width\": " << Width
                      << ", \"height\": " << Height << ", \"logicalDpi\": 96, \"dpr\": 1}]}";
}

// The child's screen file goes into Folder, which must exist.
inline TChildRun RunThisTestOnScreen(const std::filesystem::path& Folder, int Width, int Height, const char* Scale) {
  const std::filesystem::path Config = Folder / "screen.json";
  WriteOffscreenScreen(Config, "screen", Width, Height);
  return RunThisTestInChild(
      {}, {"QT_QPA_PLATFORM=offscreen:configfile=" + Config.string(), std::string("QT_SCALE_FACTOR=") + Scale});
}

}  // namespace velmora_test
