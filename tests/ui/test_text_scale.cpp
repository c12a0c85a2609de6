// Guards the window's text on a scaled screen: controls whose glyphs stayed at their one-to-one size
// with the letters spaced at the scale (the design's bitmap font), where every size of the design is
// a logical pixel. Each scale is a child run on a screen of its own; each control's text is found
// as the pixels that change when its text is taken away, and measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "OffscreenScreen.h"
#include "devices/Devices.h"
#include "engine/Engine.h"
#include "tests/common/RunUntil.h"
#include "ui/MainUnit.h"

namespace {

struct TInk {
  int Height = 0, Width = 0;
};

// The box of the pixels that differ between two grabs of one widget, in device pixels.
TInk InkBetween(const QImage& With, const QImage& Without) {
  int Left = With.width(), Right = -1, Top = With.height(), Bottom = -1;
  for (int Y = 0; Y < std::min(With.height(), Without.height()); ++Y)
    for (int X = 0; X < std::min(With.width(), Without.width()); ++X)
      if (With.pixel(X, Y) != Without.pixel(X, Y)) {
        Left = std::min(Left, X);
        Right = std::max(Right, X);
        Top = std::min(Top, Y);
        Bottom = std::max(Bottom, Y);
      }
  return Right < 0 ? TInk{} : TInk{Bottom - Top + 1, Right - Left + 1};
}

// A control, how to take its text away, and how to put it back.
struct TTextControl {
  const char* Name;
  std::function<QWidget*(TForm1&)> Widget;
  std::function<void(TForm1&, bool)> ShowText;
};

const std::vector<TTextControl>& Controls() {
  static const std::vector<TTextControl> List = {
      {"Label2", [](TForm1& F) { return F.Label2; },
       [](TForm1& F, bool On) { F.Label2->setText(On ? "Amount of data to take:" : ""); }},
      {"RedetectButton", [](TForm1& F) { return F.RedetectButton; },
       [](TForm1& F, bool On) { F.RedetectButton->setText(On ? "Redetect" : ""); }},
      {"HighPriority", [](TForm1& F) { return F.HighPriority; },
       [](TForm1& F, bool On) { F.HighPriority->setText(On ? "High Process Priority" : ""); }},
      {"BenchButton", [](TForm1& F) { return F.BenchButton; },
       [](TForm1& F, bool On) { F.BenchButton->setText(On ? "Run Single Benchmark" : ""); }},
      {"sbx100", [](TForm1& F) { return F.SpeedButton1; },
       [](TForm1& F, bool On) { F.SpeedButton1->setText(On ? "x100" : ""); }},
      {"CtEdit", [](TForm1& F) { return F.CtEdit; }, [](TForm1& F, bool On) { F.CtEdit->setText(On ? "918000" : ""); }},
      {"rgBaud", [](TForm1& F) { return F.rgBaud; },
       [](TForm1& F, bool On) { F.rgBaud->setTitle(On ? "Serial Baud" : ""); }},
      {"cbBenchmarkList", [](TForm1& F) { return F.cbBenchmarkList; },
       [](TForm1& F, bool On) { F.cbBenchmarkList->setItemText(0, On ? "DIO_WriteAll()" : ""); }},
      {"ButtonRunThisOne", [](TForm1& F) { return F.ButtonRunThisOne; },
       [](TForm1& F, bool On) { F.ButtonRunThisOne->setText(On ? "Run This Benchmark" : ""); }},
  };
  return List;
}

// In the child: every control's text measured on this screen, one line each.
std::string MeasureHere() {
  Engine = {};
  Devices = {};
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("velmora-scale-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  std::ostringstream Out;
  {
    TForm1 Form(QString::fromStdString(Dir.string()));
    Form.ErrorBox = [](const QString&) {};
    Form.BeepSound = [] {};
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form)) return "not exposed";
    Form.CtEdit->clearFocus();  // its blinking cursor is no text
    velmora_test::ReachIdle(2);
    for (const TTextControl& C : Controls()) {
      QWidget* W = C.Widget(Form);
      const QImage With = W->grab().toImage();
      C.ShowText(Form, false);
      const QImage Without = W->grab().toImage();
      C.ShowText(Form, true);
      const TInk Ink = InkBetween(With, Without);
      Out << C.Name << ' ' << Ink.Height << ' ' << Ink.Width << '\n';
    }
  }
  std::filesystem::remove_all(Dir);
  return Out.str();
}

std::map<std::string, TInk> Read(const std::string& Text) {
  std::map<std::string, TInk> M;
  std::istringstream In(Text);
  std::string Name;
  TInk Ink;
  while (In >> Name >> Ink.Height >> Ink.Width) M[Name] = Ink;
  return M;
}

TEST(TextScale, EveryControlsTextIsDrawnAtTheScreensScale) {
  if (velmora_test::InChildRun()) {
    const std::string Measured = MeasureHere();
    std::ofstream(std::getenv("VELMORA_SCALE_OUT")) << Measured;
    return;
  }
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("velmora-scales-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  auto MeasureAt = [&Dir](const char* Scale) -> std::map<std::string, TInk> {
    const std::filesystem::path Config = Dir / "screen.json", Out = Dir / (std::string("ink-") + Scale);
    velmora_test::WriteOffscreenScreen(Config, "screen", 3840, 2160);
    const velmora_test::TChildRun Child = velmora_test::RunThisTestInChild(
        {}, {"QT_QPA_PLATFORM=offscreen:configfile=" + Config.string(), std::string("QT_SCALE_FACTOR=") + Scale,
             "VELMORA_SCALE_OUT=" + Out.string()});
    EXPECT_TRUE(Child.Passed()) << Child.Output;
    std::ifstream In(Out);
    std::stringstream Text;
    Text << In.rdbuf();
    return Read(Text.str());
  };
  const std::map<std::string, TInk> One = MeasureAt("1");
  ASSERT_EQ(One.size(), Controls().size());
  for (const char* Scale : {"1.25", "1.5", "2"}) {
    const double S = std::atof(Scale);
    const std::map<std::string, TInk> At = MeasureAt(Scale);
    ASSERT_EQ(At.size(), Controls().size()) << Scale;
    for (const auto& [Name, Base] : One) {
      const TInk& Ink = At.at(Name);
      ASSERT_GT(Base.Height, 0) << Name;
      const double H = static_cast<double>(Ink.Height) / Base.Height, W = static_cast<double>(Ink.Width) / Base.Width;
      std::printf("scale %s %-17s height %2d -> %2d (x%.2f), width %3d -> %3d (x%.2f)\n", Scale, Name.c_str(),
                  Base.Height, Ink.Height, H, Base.Width, Ink.Width, W);
      // The glyphs grow with the scale, not only the spaces between them.
      EXPECT_GT(H, S * 0.85) << Name << " at " << Scale;
      EXPECT_LT(H, S * 1.2) << Name << " at " << Scale;
      EXPECT_GT(W, S * 0.85) << Name << " at " << Scale;
      EXPECT_LT(W, S * 1.2) << Name << " at " << Scale;
    }
  }
  std::filesystem::remove_all(Dir);
}

}  // namespace
