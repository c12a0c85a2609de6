// Guards the chart bitmap's pixel access: off-bitmap writes, stale row addresses, byte order, the copy.
#include <gtest/gtest.h>

#include "FakeGraphHost.h"
#include "engine/Error.h"

TEST(ScanBitmap, NewInstanceIsEmptyAndRefusesEveryPixel) {
  TScanBitmap B;
  EXPECT_EQ(B.Width(), 0);
  EXPECT_EQ(B.Height(), 0);
  EXPECT_TRUE(B.FRowCache.empty());
  try {
    B.GetRGB(0, 0);
    FAIL() << "no exception";
  } catch (const EVelmoraError& E) {
    EXPECT_STREQ(E.what(), "Pixel (0,0) is off the bitmap.");
  }
}

TEST(ScanBitmap, OffBitmapMessageAndNothingWritten) {
  TScanBitmap B;
  B.SetWidth(10);
  B.SetHeight(200);
  try {
    B.SetRGB(-3, 120, 0x123456);
    FAIL() << "no exception";
  } catch (const EVelmoraError& E) {
    EXPECT_STREQ(E.what(), "Pixel (-3,120) is off the bitmap.");
  }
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

TEST(ScanBitmap, GetAndSetMoveTheWordUnchanged) {
  TScanBitmap B;
  B.SetSize(4, 4);
  B.SetRGB(1, 1, 0x402020);
  EXPECT_EQ(B.GetRGB(1, 1), 0x402020);
  B.SetRGB(2, 2, static_cast<int32_t>(0x7F123456));
  EXPECT_EQ(*B.PixelPtr(2, 2), 0x7F123456u);
  EXPECT_EQ(B.GetRGB(2, 2), 0x123456);
  // A TColor stored raw shows with red and blue exchanged.
  B.SetRGB(0, 0, 0x0000FF);
  EXPECT_EQ(B.Image().pixelColor(0, 0), QColor(0, 0, 255));
  B.SetRGB(0, 1, 0xFFFFFF);
  EXPECT_EQ(B.Image().pixelColor(0, 1), QColor(255, 255, 255));
}

TEST(ScanBitmap, ResizeNeverLeavesStaleRowAddresses) {
  TScanBitmap B;
  B.SetSize(10, 5);
  for (int Y = 0; Y < 5; ++Y) B.SetRGB(0, Y, Y);
  B.SetHeight(8);  // no ResetRowCache
  for (int Y = 0; Y < 8; ++Y) {
    ASSERT_NE(B.PixelPtr(9, Y), nullptr);
    EXPECT_EQ(reinterpret_cast<const uchar*>(B.PixelPtr(9, Y)), B.Image().constScanLine(Y) + 36);
  }
  for (int Y = 0; Y < 5; ++Y) EXPECT_EQ(B.GetRGB(0, Y), Y);  // kept across the resize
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
  EXPECT_EQ(B.GetRGB(5, 5), 0xFF0000);  // TColor red reads back with red in bits 16-23
  EXPECT_EQ(B.GetRGB(20, 10), 0x00FF00);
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

TEST(ScanBitmap, SplatSharesTheColourByBilinearWeight) {
  TScanBitmap B;
  B.SetSize(4, 4);
  B.SplatRGB(0x0000FF, 1.0f, 1.0f);  // whole weight on one pixel: pure red
  EXPECT_EQ(B.GetRGB(1, 1), 0xFF0000);
  EXPECT_EQ(B.GetRGB(2, 1), 0);
  B.SplatRGB(0x00FF00, 2.5f, 2.0f);     // half on each of two pixels
  EXPECT_EQ(B.GetRGB(2, 2), 0x008000);  // 127.5 rounds to 128
  EXPECT_EQ(B.GetRGB(3, 2), 0x008000);
  B.SplatRGB(0xFFFFFF, 3.5f, 3.5f);  // three of the four pixels are off the bitmap
  EXPECT_EQ(B.GetRGB(3, 3), 0x404040);
}
