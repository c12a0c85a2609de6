// The Windows desktop folder and dynamic-library services.
#include <gtest/gtest.h>

#include <windows.h>
// The shell header after the system header it builds on.
#include <shlobj.h>

#undef LoadLibrary  // platform::LoadLibrary is a name of its own

#include <string>

#include "platform/DesktopFolder.h"
#include "platform/DynLib.h"

namespace {

TEST(WinDesktop, IsTheShellsDesktopFolderWithoutATrailingBackslash) {
  char Expected[MAX_PATH + 1] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, Expected, CSIDL_DESKTOP, FALSE));
  const std::string Path = platform::DesktopPath();
  EXPECT_EQ(Path, std::string(Expected));
  ASSERT_FALSE(Path.empty());
  EXPECT_NE(Path.back(), '\\');
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  ASSERT_NE(Attributes, INVALID_FILE_ATTRIBUTES) << Path;
  EXPECT_TRUE(Attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(platform::PathSeparator, '\\');
}

TEST(WinDynLib, LoadsBindsAndFreesBySystemName) {
  platform::TLibHandle Kernel = platform::LoadLibrary("KERNEL32.DLL");
  ASSERT_NE(Kernel, nullptr);
  EXPECT_EQ(platform::GetProcAddress(Kernel, "GetTickCount64"),
            reinterpret_cast<void*>(::GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
  EXPECT_EQ(platform::GetProcAddress(Kernel, "NoSuchEntryPoint"), nullptr);
  platform::FreeLibrary(Kernel);
}

TEST(WinDynLib, AMissingLibraryIsAbsentWithoutAMessage) {
  EXPECT_EQ(platform::LoadLibrary("NOSUCHLIBRARY_VELMORA.DLL"), nullptr);
  EXPECT_EQ(platform::GetProcAddress(nullptr, "GetTickCount64"), nullptr);
  platform::FreeLibrary(nullptr);  // nothing to free, no crash
}

}  // namespace
