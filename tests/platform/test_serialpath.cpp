// Guards a serial port given as a path: a folder cut at the wrong place opens another node than the
// one named ("\\.\COM7" became "\\.COM7").
#include <gtest/gtest.h>

#include <string>

#include "platform/SerialPort.h"

namespace {

struct TPathCase {
  const char* Path;
  const char* Folder;
  const char* Name;
};

#if defined(_WIN32)
const TPathCase Cases[] = {
    {"\\\\.\\COM7", "\\\\.\\", "COM7"}, {"COM255", "\\\\.\\", "COM255"}, {"//./COM1", "//./", "COM1"}};
#else
const TPathCase Cases[] = {{"/dev/ttyUSB0", "/dev", "ttyUSB0"},
                           {"ttyS0", "/dev", "ttyS0"},
                           {"/tmp/ports/ttyACM3", "/tmp/ports", "ttyACM3"},
                           {"/ttyS1", "/", "ttyS1"}};
#endif

TEST(SerialPath, SplitsIntoTheFolderAndTheNameThatMakeItAgain) {
  for (const TPathCase& C : Cases) {
    const platform::TSerialFolderAndName Split = platform::SplitSerialPath(C.Path);
    EXPECT_EQ(Split.Folder, C.Folder) << C.Path;
    EXPECT_EQ(Split.Name, C.Name) << C.Path;
    const std::string Again = platform::SerialPortPath(Split.Folder, Split.Name);
    if (std::string(C.Path).find_first_of("/\\") != std::string::npos && Split.Folder != "/") {
      EXPECT_EQ(Again, C.Path);
    }
  }
}

}  // namespace
