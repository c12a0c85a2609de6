// Velmora: the device libraries are bound before the window exists and released after it is gone.
#include <QApplication>

#include "devices/Devices.h"
#include "engine/Engine.h"
#include "ui/MainUnit.h"

int main(int argc, char* argv[]) {
  BindDeviceLibraries();
  int Result = 0;
  {
    QApplication App(argc, argv);
    LoadDesignFonts();
    TForm1 Form1;
    Form1.show();
    Result = QApplication::exec();
  }
  ReleaseDeviceLibraries();
  Engine.BenchRecords.clear();
  return Result;
}
