#pragma once
// The chart's off-screen bitmap: a 32-bit image with direct pixel access through a cache of row
// addresses, and a canvas that keeps its pen, brush and font between drawing steps.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Colors.h"

class TScanBitmap;

// A design colour (0x00BBGGRR, system colours resolved) as Qt's colour.
QColor ToQColor(TColor Color);

// Drawing on a TScanBitmap. Lines and fills write the pixel memory directly; ellipses and text
// open a painter for the one call and end it before returning, so raw pixel access always sees
// everything drawn before it.
//
// Lines are horizontal or vertical: the chart draws no other. A pen of width W stamps a W x W
// square whose top-left corner is at the point minus W div 2. A 1-pixel line leaves out its end
// point, as the design's class library does, so a bar from the baseline up to baseline - H covers
// exactly H pixels. A wider line stamps every point from start to end inclusive, so that the
// frame's corners close.
class TChartCanvas {
 public:
  explicit TChartCanvas(TScanBitmap& Owner) : FOwner(Owner) {}

  TColor PenColor = 0x000000;
  int PenWidth = 1;
  TColor BrushColor = 0xFFFFFF;
  bool BrushClear = false;  // brush style clear: text without background
  TColor FontColor = 0x000000;
  std::string FontName = "Tahoma";
  int FontPixelSize = 11;  // 8 points at 96 dots per inch

  void MoveTo(int X, int Y) noexcept {
    FPenX = X;
    FPenY = Y;
  }
  void LineTo(int X, int Y);
  // Right and bottom edges exclusive, in the brush colour whatever its style.
  void FillRect(int Left, int Top, int Right, int Bottom) noexcept;
  // Outline in the pen colour inside the box (Right, Bottom exclusive), never filled: the chart's
  // markers are rings.
  void Ellipse(int Left, int Top, int Right, int Bottom);
  // Top-left corner of the text cell at (X, Y); a solid brush paints the cell first. The cell is
  // as high as the font's Windows ascent plus descent, the baseline its ascent below the top.
  void TextOut(int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text) const;
  // The cell's height: 13 for Tahoma at 11 pixels; the font engine's height for a font that
  // carries no Windows metrics.
  int TextHeight(const std::string& Text) const;

 private:
  TScanBitmap& FOwner;
  int FPenX = 0, FPenY = 0;
};

class TScanBitmap {
 public:
  TScanBitmap();
  TScanBitmap(const TScanBitmap&) = delete;
  TScanBitmap& operator=(const TScanBitmap&) = delete;

  // The size is kept apart from the image: a bitmap can be W x 0 on its way to a new size.
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  // Resizing keeps the pixels of the common part; new pixels are black. The row cache is emptied
  // on every resize, not only on a change of height: its addresses belong to the old pixel memory.
  void SetWidth(int Value);
  void SetHeight(int Value);
  void SetSize(int NewWidth, int NewHeight);
  const QImage& Image() const noexcept { return FImage; }

  // Address of pixel (X, Y), row 0 at the top; null outside the bitmap. Read as a word, a pixel is
  // 0x00RRGGBB where a TColor is 0x00BBGGRR.
  uint32_t* PixelPtr(int X, int Y);
  void ResetRowCache() noexcept;
  // Copies the whole bitmap into Target (Format_RGB32) with its top-left corner at (X, Y), clipped
  // to Target.
  void BlitTo(QImage& Target, int X, int Y) const;

  TChartCanvas Canvas{*this};
  std::vector<uint32_t*> FRowCache;

  // Raw access for the canvas: fills the clipped rectangle with a pixel word.
  void FillPixels(int Left, int Top, int Right, int Bottom, uint32_t Word) noexcept;
  QImage& ImageForPainting() noexcept { return FImage; }

 private:
  QImage FImage;  // null while either side is 0
  int FWidth = 0, FHeight = 0;
};

// TColor (0x00BBGGRR) to the pixel word the canvas stores (0xFFRRGGBB).
inline uint32_t PixelWord(TColor Color) noexcept {
  const TColor Rgb = ColorToRGB(Color);
  return 0xFF000000u | ((Rgb & 0xFFu) << 16) | (Rgb & 0xFF00u) | ((Rgb >> 16) & 0xFFu);
}

// The family that stands for a design font name: the free metric-compatible font when it could be
// loaded, the system font otherwise.
QString ChartFontFamily(const std::string& Name);
