// Guards where the program's own windows open: Run Conditions at the screen's corner and wider than
// the screen, Run Details away from the main window, or either pushed past the screen's edge.
#include <QScreen>
#include <QTest>

#include "DetailsFixture.h"
#include "tests/common/RunUntil.h"
#include "ui/ConditionsWindow.h"
#include "ui/WindowPlacement.h"

namespace {

using velmora_test::RunDetailsTest;

TEST(WindowPlacement, CentredOverTheOtherWindowAndInsideTheArea) {
  const QRect Avail(0, 0, 1920, 1040);
  struct TCase {
    const char* Name;
    QRect Over;
    QSize Outer;
    QPoint Corner;
  };
  const TCase Cases[] = {
      {"centred", {400, 200, 1115, 627}, {500, 300}, {707, 363}},
      {"pushed left and up", {1500, 900, 400, 300}, {600, 400}, {1320, 640}},
      {"pushed right and down", {-300, -100, 400, 300}, {600, 400}, {0, 0}},
      {"larger than the area", {400, 200, 1115, 627}, {2400, 1200}, {0, 0}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(PlaceOverRect(C.Over, C.Outer, Avail), C.Corner) << C.Name;
  // An area that does not start at the origin (a second screen, a panel at the top).
  EXPECT_EQ(PlaceOverRect({1920, 0, 400, 300}, {600, 400}, {1920, 30, 1280, 994}), QPoint(1920, 30));
}

class PlacementTest : public RunDetailsTest {
 protected:
  // The window's frame lies within the screen's available area, and its middle near the main window's.
  void ExpectOverTheMainWindow(QWidget* W, const char* Name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W)) << Name;
    const QRect Avail = Form->screen()->availableGeometry();
    EXPECT_TRUE(Avail.contains(W->frameGeometry())) << Name;
    const QPoint Apart = W->frameGeometry().center() - Form->frameGeometry().center();
    EXPECT_LE(Apart.manhattanLength(), 60) << Name << " opens " << Apart.x() << "," << Apart.y() << " from the middle";
    EXPECT_LT(W->width(), Avail.width() * 3 / 4) << Name;
  }
};

TEST_F(PlacementTest, RunConditionsAndRunDetailsOpenOverTheMainWindow) {
  Form->move(Form->x() - 200, Form->y() - 100);  // not at the screen's middle, where both would be anyway
  velmora_test::ReachIdle(1);
  ExpectOverTheMainWindow(Link->OpenConditions(), "Run Conditions");
  Run("NOP", "300");
  ExpectOverTheMainWindow(Link->Open(), "Run Details");
}

}  // namespace
