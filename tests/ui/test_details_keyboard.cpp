// Guards the details window for a person without a mouse, with real key events on the real window:
// Tab trapped in a table, Enter on a focused button doing nothing, Esc not closing the window,
// Ctrl+C copying one cell instead of the table, and a page of controls Tab never reaches.
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <set>

#include "DetailsFixture.h"
#include "tests/common/RunUntil.h"

namespace {

using velmora_test::RunDetailsTest;

class DetailsKeyboardTest : public RunDetailsTest {
 protected:
  void OpenActive() {
    Run("NOP", "500");
    Link->Open();
    Details()->findChild<QPushButton*>("BaselineButton")->click();  // every column there is
    // Keys go to the active window: wait until the system has made it so.
    Details()->activateWindow();
    velmora_test::RunUntil("the details window to become the active window",
                           [&] { return QApplication::activeWindow() == Details(); });
    ASSERT_EQ(QApplication::activeWindow(), Details());
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static QString FocusName() { return Focus() != nullptr ? Focus()->objectName() : QString("(none)"); }
  // Presses Tab until the focus comes back where it started: the controls on the way.
  std::set<std::string> TabRound() {
    std::set<std::string> Seen;
    QWidget* Start = Focus();
    for (int I = 0; I < 40; ++I) {
      QTest::keyClick(Focus(), Qt::Key_Tab);
      Seen.insert(FocusName().toStdString());
      if (Focus() == Start) return Seen;
    }
    ADD_FAILURE() << "Tab never came back to " << Start->objectName().toStdString();
    return Seen;
  }
  QPushButton* Button(const char* Name) const { return Details()->findChild<QPushButton*>(Name); }
};

TEST_F(DetailsKeyboardTest, TabLeavesTheTablesAndReachesEveryControlOfBothPages) {
  OpenActive();
  Table()->setFocus();
  ASSERT_EQ(Focus(), Table());
  QTest::keyClick(Table(), Qt::Key_Tab);
  EXPECT_NE(Focus(), Table()) << "Tab stayed in the table";
  QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focus(), Table()) << FocusName().toStdString();
  QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_NE(Focus(), Table()) << "Shift+Tab stayed in the table";
  for (const char* Name : {"SummaryTable", "BaselineButton", "LoadBaselineButton", "ExportButton", "CopyButton"})
    EXPECT_EQ(TabRound().count(Name), 1u) << Name;

  // Ctrl+Tab turns to the other page, whose controls Tab reaches too.
  auto* Pages = Details()->findChild<QTabWidget*>("DetailsPages");
  Table()->setFocus();
  QTest::keyClick(Focus(), Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(Pages->currentIndex(), 1);
  Details()->findChild<QTableWidget*>("AllBenchmarksTable")->setFocus();
  const std::set<std::string> Seen = TabRound();
  for (const char* Name : {"AllBenchmarksTable", "CopyAllButton", "ExportAllButton"})
    EXPECT_EQ(Seen.count(Name), 1u) << Name;
}

// Enter, Return and the underlined letter press a button, as Space does.
TEST_F(DetailsKeyboardTest, EnterAndTheUnderlinedLetterPressAButton) {
  OpenActive();
  struct TCase {
    const char* Button;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  };
  const TCase Cases[] = {
      {"CopyButton", Qt::Key_Return, Qt::NoModifier},   {"LoadBaselineButton", Qt::Key_Enter, Qt::NoModifier},
      {"ExportButton", Qt::Key_Return, Qt::NoModifier}, {"LoadBaselineButton", Qt::Key_L, Qt::AltModifier},
      {"ExportButton", Qt::Key_E, Qt::AltModifier},     {"CopyButton", Qt::Key_C, Qt::AltModifier},
  };
  for (const TCase& C : Cases) {
    QApplication::clipboard()->clear();
    const int Opened = OpenAsked;
    const qsizetype Saved = Suggestions.size();
    Button(C.Button)->setFocus();
    if (C.Modifiers != Qt::NoModifier) Table()->setFocus();  // the letter works from anywhere in the window
    QTest::keyClick(Focus(), C.Key, C.Modifiers);
    // The underlined letter presses the button as a click shown on screen: down, then up.
    velmora_test::RunUntil(std::string(C.Button) + " to come up again", [&] { return !Button(C.Button)->isDown(); });
    const std::string Name = C.Button;
    if (Name == "CopyButton") {
      EXPECT_EQ(QApplication::clipboard()->text(), Details()->TableText()) << Name;
    } else if (Name == "LoadBaselineButton") {
      EXPECT_EQ(OpenAsked, Opened + 1) << Name;
    } else {
      EXPECT_EQ(Suggestions.size(), Saved + 1) << Name;
    }
  }
}

TEST_F(DetailsKeyboardTest, CtrlCInATableCopiesTheTable) {
  OpenActive();
  Table()->setCurrentCell(4, 0);
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), Details()->TableText());
  EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 12);

  auto* All = Details()->findChild<QTableWidget*>("AllBenchmarksTable");
  Details()->findChild<QTabWidget*>("DetailsPages")->setCurrentIndex(1);
  All->setCurrentCell(0, 1);
  All->setFocus();
  QTest::keyClick(All, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), Details()->AllBenchmarksText());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Benchmark\tPasses\t"));
}

TEST_F(DetailsKeyboardTest, EscClosesTheWindowFromAnyControl) {
  for (const char* Name : {"SummaryTable", "ExportButton"}) {
    OpenActive();
    Details()->findChild<QWidget*>(Name)->setFocus();
    const QPointer<TRunDetails> Window = Details();
    QTest::keyClick(Focus(), Qt::Key_Escape);
    const TRunDetails* Still = Window.data();
    EXPECT_TRUE(Still == nullptr || !Still->isVisible()) << Name;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Window.isNull()) << Name;
    Form->activateWindow();
  }
}

}  // namespace
