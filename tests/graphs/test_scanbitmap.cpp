// Guards the chart bitmap's pixel access: off-bitmap pixels, stale row addresses, byte order, the copy.
#include <gtest/gtest.h>

#include "FakeGraphHost.h"

TEST(ScanBitmap, NewInstanceIsEmptyAndHasNoPixel) {
  TScanBitmap B;
  EXPECT_EQ(B.Width(), 0);
  EXPECT_EQ(B.Height(), 0);
  EXPECT_TRUE(B.Image().isNull());
  EXPECT_EQ(B.PixelPtr(0, 0), nullptr);
  EXPECT_TRUE(B.FRowCache.empty());
}

// A pixel off the bitmap has no address and leaves the row cache as it was.
TEST(ScanBitmap, OffBitmapPixelTouchesNothing) {
  TScanBitmap B;
  B.SetWidth(10);
  B.SetHeight(200);
  EXPECT_EQ(B.PixelPtr(-3, 120), nullptr);
  EXPECT_TRUE(B.FRowCache.empty());
}

TEST(ScanBitmap, PixelPtrBounds) {
  TScanBitmap B;
  B.SetSize(10, 5);
  EXPECT_NE(B.PixelPtr(9, 4), nullptr);
  for (auto [X, Y] : {std::pair{10, 4}, {9, 5}, {-1, 0}, {0, -1}})
    EXPECT_EQ(B.PixelPtr(X, Y), nullptr) << X << "," << Y;
  EXPECT_EQ(B.FRowCache.size(), 5u);
  EXPECT_EQ(reinterpret_cast<uchar*>(B.PixelPtr(3, 2)), B.Image().constScanLine(2) + 12);
}

TEST(ScanBitmap, AWordWrittenIsTheWordRead) {
  TScanBitmap B;
  B.SetSize(4, 4);
  *B.PixelPtr(1, 1) = 0x402020;
  EXPECT_EQ(Rgb(B, 1, 1), 0x402020);
  *B.PixelPtr(2, 2) = 0x7F123456;
  EXPECT_EQ(*B.PixelPtr(2, 2), 0x7F123456u);
  EXPECT_EQ(Rgb(B, 2, 2), 0x123456);
  // A TColor stored raw shows with red and blue exchanged.
  *B.PixelPtr(0, 0) = 0x0000FF;
  EXPECT_EQ(B.Image().pixelColor(0, 0), QColor(0, 0, 255));
  *B.PixelPtr(0, 1) = 0xFFFFFF;
  EXPECT_EQ(B.Image().pixelColor(0, 1), QColor(255, 255, 255));
}

TEST(ScanBitmap, ResizeNeverLeavesStaleRowAddresses) {
  TScanBitmap B;
  B.SetSize(10, 5);
  for (int Y = 0; Y < 5; ++Y) *B.PixelPtr(0, Y) = static_cast<uint32_t>(Y);
  B.SetHeight(8);  // no ResetRowCache
  for (int Y = 0; Y < 8; ++Y) {
    ASSERT_NE(B.PixelPtr(9, Y), nullptr);
    EXPECT_EQ(reinterpret_cast<const uchar*>(B.PixelPtr(9, Y)), B.Image().constScanLine(Y) + 36);
  }
  for (int Y = 0; Y < 5; ++Y) EXPECT_EQ(Rgb(B, 0, Y), Y);  // kept across the resize
  B.PixelPtr(0, 0);
  B.SetWidth(20);  // a width change alone must not keep addresses into the old memory either
  EXPECT_EQ(reinterpret_cast<const uchar*>(B.PixelPtr(19, 7)), B.Image().constScanLine(7) + 76);
}

TEST(ScanBitmap, PixelAccessSeesCanvasDrawing) {
  TScanBitmap B;
  B.SetSize(40, 40);
  B.PixelPtr(5, 5);  // rows cached before the drawing
  B.Canvas.BrushColor = 0x0000FF;
  B.Canvas.FillRect(0, 0, 10, 10);
  B.Canvas.PenColor = 0x00FF00;
  B.Canvas.PenWidth = 2;
  B.Canvas.BrushClear = true;
  B.Canvas.Ellipse(10, 10, 30, 30);
  EXPECT_EQ(Rgb(B, 5, 5), 0xFF0000);  // TColor red reads back with red in bits 16-23
  EXPECT_EQ(Rgb(B, 20, 10), 0x00FF00);
}

TEST(ScanBitmap, BlitCoversExactlyTheBitmap) {
  TScanBitmap B;
  B.SetSize(100, 50);
  B.Canvas.BrushColor = 0x402020;
  B.Canvas.FillRect(0, 0, 100, 50);
  QImage Target(120, 70, QImage::Format_RGB32);
  Target.fill(0xFF00FF00u);
  B.BlitTo(Target, 0, 0);
  for (int Y = 0; Y < 70; ++Y)
    for (int X = 0; X < 120; ++X)
      ASSERT_EQ(Target.pixel(X, Y), X < 100 && Y < 50 ? 0xFF202040u : 0xFF00FF00u) << X << "," << Y;
  B.BlitTo(Target, 110, 60);  // clipped at the target's edge
  EXPECT_EQ(Target.pixel(119, 69), 0xFF202040u);
}
