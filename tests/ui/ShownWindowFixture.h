#pragma once
// The main window as it first shows: the engine and the devices as a fresh start has them, a serial
// folder of its own, error boxes and beeps kept silent, shown and exposed on the test's screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "devices/Devices.h"
#include "engine/Engine.h"
#include "ui/MainUnit.h"

namespace velmora_test {

class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    Dir = std::filesystem::temp_directory_path() / ("velmora-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    Form = std::make_unique<TForm1>(QString::fromStdString(Dir.string()));
    Form->ErrorBox = [](const QString&) {};
    Form->BeepSound = [] {};
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    std::filesystem::remove_all(Dir);
  }
  std::filesystem::path Dir;
  std::unique_ptr<TForm1> Form;
};

}  // namespace velmora_test
