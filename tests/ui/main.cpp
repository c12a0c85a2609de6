// The window tests run offscreen with the substitute device libraries bound, as the program does.
#include <gtest/gtest.h>

#include <QApplication>

#include "devices/Devices.h"
#include "ui/MainUnit.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication App(argc, argv);
  LoadDesignFonts();
  BindDeviceLibraries();
  const int Result = RUN_ALL_TESTS();
  ReleaseDeviceLibraries();
  return Result;
}
