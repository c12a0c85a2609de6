#pragma once
// The Run Details window beside the real main window, offscreen, with the substitute libraries reset
// and every dialog answered by the test: the fixture the details tests share.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <ostream>

#include "devices/Devices.h"
#include "engine/Engine.h"
#include "sim/SimControl.h"
#include "ui/MainUnit.h"
#include "ui/RunDetails.h"
#include "ui/RunDetailsLink.h"

// Failures show the texts, not their bytes.
inline void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace velmora_test {

template <class F>
F SimFunction(const char* Lib, const char* Name) {
  void* Handle = dlopen(Lib, RTLD_NOW | RTLD_NOLOAD);
  return Handle == nullptr ? nullptr : reinterpret_cast<F>(dlsym(Handle, Name));
}

constexpr int Nop = 16;

class RunDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    SimFunction<TSimUsbReset>("libzarusb.so", "SimUsb_Reset")();
    SimFunction<TSimEthReset>("libzarethw.so", "SimEth_Reset")();
    SimFunction<TSimSetBusyNs>("libzarusb.so", "SimUsb_SetBusyNs")(0);
    SimWdm_Reset();
    Dir = std::filesystem::temp_directory_path() / ("velmora-details-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    Form = std::make_unique<TForm1>(QString::fromStdString(Dir.string()));
    Form->ErrorBox = [this](const QString& Text) {
      Errors << Text;
      ErrorOvers << Form->ErrorOver();
    };
    Form->BeepSound = [this] { ++Beeps; };
    Link = Form->DetailsLink;
    ASSERT_NE(Link, nullptr);
    Link->Source.AskSavePath = [this](QWidget*, const QString&, const QString& Suggested, const QString&) {
      Suggestions << Suggested;
      return SavePath;
    };
    Link->Source.AskOpenPath = [this](QWidget*, const QString&, const QString&, const QString&) {
      ++OpenAsked;
      return OpenPath;
    };
    Link->Source.ConfirmReplace = [this](QWidget*, const QStringList& Files) {
      ReplaceAsked << Files;
      return ReplaceAnswer;
    };
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    std::filesystem::remove_all(Dir);
  }
  void Run(const QString& Name, const QString& Passes) {
    Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText(Name));
    Form->CtEdit->setText(Passes);
    Form->BenchButtonClick();
  }
  TRunDetails* Details() const { return Form->findChild<TRunDetails*>("RunDetails"); }
  QTableWidget* Table() const { return Details()->findChild<QTableWidget*>("SummaryTable"); }
  QStringList Columns() const {
    QStringList C;
    for (int I = 0; I < Table()->columnCount(); ++I) C << Table()->horizontalHeaderItem(I)->text();
    return C;
  }
  QString Cell(const QString& Row, int Column) const {
    const int R = static_cast<int>(TRunDetails::RowNames.indexOf(Row));
    const QTableWidgetItem* Item = Table()->item(R, Column);
    return Item != nullptr ? Item->text() : QString();
  }
  QString Message() const { return Details()->findChild<QLabel*>("DetailsMessage")->text(); }
  static QString Us(double V) {
    QLocale L = QLocale::system();
    L.setNumberOptions(QLocale::OmitGroupSeparator);
    return L.toString(V, 'f', 3);
  }
  // By its text without the mark of its underlined letter.
  static QAction* Item(QMenu* Menu, const QString& Text) {
    for (QAction* A : Menu->actions())
      if (QString(A->text()).remove('&') == QString(Text).remove('&')) return A;
    return nullptr;
  }
  // The pixel columns of the plot (This Benchmark's unless named), as it paints itself, that show a
  // curve of Color: pixels whose hue leans that colour's way as only its curve (or its legend line)
  // can make them.
  int ColumnsShowing(const QColor& Color, const char* PlotName = "PercentilePlot") const {
    auto* Plot = Details()->findChild<QWidget*>(PlotName);
    const QImage Image = Plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto Lean = [](const QColor& C) { return C.red() - C.blue(); };
    const bool Orange = Lean(Color) > 0;
    int Columns = 0;
    for (int X = 0; X < Image.width(); ++X)
      for (int Y = 0; Y < Image.height(); ++Y) {
        const int L = Lean(Image.pixelColor(X, Y));
        if (Orange ? L >= 100 : L <= -100) {
          ++Columns;
          break;
        }
      }
    return Columns;
  }

  std::filesystem::path Dir;
  std::unique_ptr<TForm1> Form;
  TRunDetailsLink* Link = nullptr;
  QStringList Errors, Suggestions;
  QList<QWidget*> ErrorOvers;  // the window each error box went over
  QString SavePath;
  int Beeps = 0;
  QString OpenPath;  // the file the open dialog answers with
  int OpenAsked = 0;
  QList<QStringList> ReplaceAsked;  // the files each question about replacing named
  bool ReplaceAnswer = false;
};

}  // namespace velmora_test
