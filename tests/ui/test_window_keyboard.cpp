// Guards the main window for a person without a mouse, with real key events on the shown window:
// Ctrl+Tab that turned no page, and a chart menu (Run Details, Save Chart, Run Conditions) that only
// the mouse could open.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "ChartWait.h"
#include "DetailsFixture.h"
#include "tests/common/RunUntil.h"
#include "ui/ConditionsWindow.h"

namespace {

using velmora_test::RunDetailsTest;

// Adds to the run-details fixture one step before each test: it makes the main window active and
// waits until QApplication reports it so, because every key below is sent to that shown window.
class WindowKeyboardTest : public RunDetailsTest {
 protected:
  void SetUp() override {
    RunDetailsTest::SetUp();
    Form->activateWindow();
    velmora_test::RunUntil("the main window to become active",
                           [&] { return QApplication::activeWindow() == Form.get(); });
  }
  int Page() const { return Form->TabControl1->Tabs()->currentIndex(); }
  // Returns the popup on show only when it is a QMenu; with no popup, or a popup of another kind,
  // qobject_cast gives null.
  static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
};

// Ctrl+Tab must turn one page forward, and Ctrl+Shift+Backtab one back, from the tab bar, a check
// box, the line edit, a button and a text pane alike, with the focus left on that control.
TEST_F(WindowKeyboardTest, CtrlTabTurnsThePagesFromEveryKindOfControl) {
  const int Count = Form->TabControl1->Tabs()->count();
  for (QWidget* From : std::initializer_list<QWidget*>{Form->TabControl1->Tabs(), Form->HighPriority, Form->CtEdit,
                                                       Form->ButtonRunThisOne, Form->ResultMemo}) {
    From->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), From) << From->objectName().toStdString();
    const int Before = Page();
    QTest::keyClick(From, Qt::Key_Tab, Qt::ControlModifier);
    // The modulo covers the last page: with 17 pages, Ctrl+Tab from page 16 must land on page 0.
    EXPECT_EQ(Page(), (Before + 1) % Count) << From->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), From) << "Ctrl+Tab moved the focus";
    // Qt delivers Shift+Tab as Key_Backtab, so the backward turn is sent as that key with Shift
    // held.
    QTest::keyClick(From, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Page(), Before) << From->objectName().toStdString();
  }
  // Round the ends, and each turn is a user's change of page: the chart follows.
  Form->TabControl1->Tabs()->setFocus();
  QTest::keyClick(Form->TabControl1->Tabs(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Page(), Count - 1);
  // A turn made from the keyboard must mark the chart stale, unless no chart has been drawn yet.
  EXPECT_TRUE(Graph.GraphStale || !ChartDrawn());
  QTest::keyClick(Form->TabControl1->Tabs(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Page(), 0);
}

TEST_F(WindowKeyboardTest, MenuKeyAndShiftF10OpenTheChartsMenuWithEveryItemReachable) {
  // A finished NOP run gives the chart something to show before its menu is opened.
  Run("NOP", "300");
  WaitForTheChart();
  struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
  };
  for (const TKey K : {TKey{Qt::Key_Menu, Qt::NoModifier}, TKey{Qt::Key_F10, Qt::ShiftModifier}}) {
    for (QWidget* From :
         std::initializer_list<QWidget*>{Form->TabControl1->Tabs(), Form->ButtonRunThisOne, Form->HighPriority}) {
      From->setFocus();
      QTest::keyClick(From, K.Key, K.Mods);
      QMenu* Menu = OpenMenu();
      ASSERT_NE(Menu, nullptr) << From->objectName().toStdString();
      QStringList Items;
      // The ampersand only marks an item's access letter, so it is removed before the texts are
      // compared.
      for (QAction* A : Menu->actions()) Items << QString(A->text()).remove('&');
      EXPECT_EQ(Items, (QStringList{"Run Details...", "Save Chart...", "Run Conditions..."}));
      // Down walks every item and comes round to the first.
      QStringList Walked;
      // The active item is recorded before each Down: the first entry is the item active on
      // opening, and the third press must wrap back to the top.
      for (int I = 0; I < 3; ++I) {
        Walked << QString(Menu->activeAction() != nullptr ? Menu->activeAction()->text() : QString()).remove('&');
        QTest::keyClick(Menu, Qt::Key_Down);
      }
      EXPECT_EQ(Walked, Items);
      QTest::keyClick(Menu, Qt::Key_Escape);
      // Waiting for the close keeps the next OpenMenu() call from finding this menu still up.
      velmora_test::RunUntil("the menu to close", [] { return OpenMenu() == nullptr; });
    }
  }
  // Enter on an item runs it: Run Conditions by its third place, Run Details by its letter.
  Form->TabControl1->Tabs()->setFocus();
  QTest::keyClick(Form->TabControl1->Tabs(), Qt::Key_Menu);
  ASSERT_NE(OpenMenu(), nullptr);
  // Two Downs from the first item reach the third, Run Conditions.
  QTest::keyClick(OpenMenu(), Qt::Key_Down);
  QTest::keyClick(OpenMenu(), Qt::Key_Down);
  QTest::keyClick(OpenMenu(), Qt::Key_Return);
  velmora_test::RunUntil("Run Conditions to open", [&] {
    auto* W = Form->findChild<TConditionsWindow*>("ConditionsWindow");
    return W != nullptr && W->isVisible();
  });
  // Run Conditions may have taken the activation, so the main window is made active again before
  // the next key.
  Form->activateWindow();
  velmora_test::RunUntil("the main window to become active",
                         [&] { return QApplication::activeWindow() == Form.get(); });
  Form->TabControl1->Tabs()->setFocus();
  QTest::keyClick(Form->TabControl1->Tabs(), Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_NE(OpenMenu(), nullptr);
  QTest::keyClick(OpenMenu(), Qt::Key_D);
  velmora_test::RunUntil("Run Details to open", [&] { return Details() != nullptr && Details()->isVisible(); });
}

// If Shift+F10 opens the line edit's own menu, it must not hold the chart's Save Chart item;
// opening no menu also passes.
TEST_F(WindowKeyboardTest, TextControlsKeepTheirOwnMenu) {
  Form->CtEdit->setFocus();
  QTest::keyClick(Form->CtEdit, Qt::Key_F10, Qt::ShiftModifier);
  QMenu* Menu = OpenMenu();
  if (Menu != nullptr) {
    for (QAction* A : Menu->actions()) EXPECT_NE(QString(A->text()).remove('&'), "Save Chart...");
    QTest::keyClick(Menu, Qt::Key_Escape);
  }
}

}  // namespace
