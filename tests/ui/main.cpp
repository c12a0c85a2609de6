// The window tests run offscreen with the substitute device libraries bound, as the program does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "OffscreenScreen.h"
#include "devices/Devices.h"
#include "ui/MainUnit.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's offscreen screen is 800x600, smaller than the window's design: the tests have a desktop's
  // 1920x1080, as users do; the tests of other screens start a child run with a screen of their own.
  const std::string Screen =
      (std::filesystem::temp_directory_path() / ("velmora-ui-screen-" + std::to_string(getpid()) + ".json")).string();
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    velmora_test::WriteOffscreenScreen(Screen, "desktop", 1920, 1080);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + Screen.c_str());
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication App(argc, argv);
  LoadDesignFonts();
  BindDeviceLibraries();
  const int Result = RUN_ALL_TESTS();
  ReleaseDeviceLibraries();
  std::remove(Screen.c_str());
  return Result;
}
