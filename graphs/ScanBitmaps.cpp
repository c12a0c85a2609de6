#include "ScanBitmaps.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

QColor ToQColor(TColor Color) {
  const TColor Rgb = ColorToRGB(Color);
  return QColor(static_cast<int>(Rgb & 0xFF), static_cast<int>((Rgb >> 8) & 0xFF),
                static_cast<int>((Rgb >> 16) & 0xFF));
}

namespace {

QFont ChartFont(const TChartCanvas& Canvas) {
  QFont Font(ChartFontFamily(Canvas.FontName));
  Font.setPixelSize(std::max(1, Canvas.FontPixelSize));
  // Plain pixels in the text colour, as the design's canvas draws them.
  Font.setStyleStrategy(QFont::NoAntialias);
  return Font;
}

// A line of text's cell as the design's drawing layer measures it: the Windows ascent and descent
// of the font's OS/2 table (usWinAscent, usWinDescent) scaled to the pixel size, each rounded,
// which give 13 pixels for Tahoma at 11. A font without them keeps the font engine's measure.
struct TTextCell {
  int Ascent;
  int Height;
};

TTextCell TextCell(const QFont& Font) {
  static std::map<std::pair<QString, int>, TTextCell> Known;
  const std::pair<QString, int> Key{Font.family(), Font.pixelSize()};
  if (const auto Found = Known.find(Key); Found != Known.end()) return Found->second;
  const QFontMetrics Metrics(Font);
  TTextCell Cell{Metrics.ascent(), Metrics.height()};
  const QRawFont Raw = QRawFont::fromFont(Font);
  const QByteArray Os2 = Raw.isValid() ? Raw.fontTable("OS/2") : QByteArray();
  constexpr int WinAscentAt = 74, WinDescentAt = 76;  // big-endian words, in every table version
  if (Os2.size() >= WinDescentAt + 2 && Raw.unitsPerEm() > 0) {
    const auto Word = [&Os2](int At) {
      return static_cast<int>(static_cast<uint8_t>(Os2[At]) << 8 | static_cast<uint8_t>(Os2[At + 1]));
    };
    const double Scale = Font.pixelSize() / Raw.unitsPerEm();
    const int Ascent = static_cast<int>(std::lround(Word(WinAscentAt) * Scale));
    const int Descent = static_cast<int>(std::lround(Word(WinDescentAt) * Scale));
    if (Ascent + Descent > 0) Cell = {Ascent, Ascent + Descent};
  }
  Known.emplace(Key, Cell);
  return Cell;
}

}  // namespace

QString ChartFontFamily(const std::string& Name) {
  // Loaded once per process; the free Tahoma of the wine fonts has the design font's metrics.
  static const QString Tahoma = [] {
    const QString Path = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(Path)) {
      const int Id = QFontDatabase::addApplicationFont(Path);
      const QStringList Families = QFontDatabase::applicationFontFamilies(Id);
      if (Id >= 0 && !Families.isEmpty()) return Families.first();
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  if (Name == "Tahoma") return Tahoma;
  return QString::fromStdString(Name);
}

void TChartCanvas::LineTo(int X, int Y) {
  const int X0 = FPenX, Y0 = FPenY;
  FPenX = X;
  FPenY = Y;
  const uint32_t Word = PixelWord(PenColor);
  const int W = std::max(1, PenWidth);
  assert(X0 == X || Y0 == Y);  // the chart draws only horizontal and vertical lines
  if (W == 1) {
    if (X0 == X && Y0 == Y) return;
    if (Y0 == Y)
      FOwner.FillPixels(X0 < X ? X0 : X + 1, Y, X0 < X ? X : X0 + 1, Y + 1, Word);
    else
      FOwner.FillPixels(X, Y0 < Y ? Y0 : Y + 1, X + 1, Y0 < Y ? Y : Y0 + 1, Word);
    return;
  }
  const int Lo = W / 2;
  FOwner.FillPixels(std::min(X0, X) - Lo, std::min(Y0, Y) - Lo, std::max(X0, X) - Lo + W, std::max(Y0, Y) - Lo + W,
                    Word);
}

void TChartCanvas::FillRect(int Left, int Top, int Right, int Bottom) noexcept {
  FOwner.FillPixels(Left, Top, Right, Bottom, PixelWord(BrushColor));
}

void TChartCanvas::Ellipse(int Left, int Top, int Right, int Bottom) {
  if (Right - Left < 1 || Bottom - Top < 1) return;
  QPainter P(&FOwner.ImageForPainting());
  P.setPen(QPen(ToQColor(PenColor), std::max(1, PenWidth)));
  P.setBrush(Qt::NoBrush);
  // The outline is centred on the circle through the pixel centres of the box's edges.
  P.drawEllipse(QRectF(Left + 0.5, Top + 0.5, Right - Left - 1, Bottom - Top - 1));
}

void TChartCanvas::TextOut(int X, int Y, const std::string& Text) {
  const QFont Font = ChartFont(*this);
  const QFontMetrics Metrics(Font);
  const TTextCell Cell = TextCell(Font);
  const QString Q = QString::fromStdString(Text);
  if (!BrushClear) FillRect(X, Y, X + Metrics.horizontalAdvance(Q), Y + Cell.Height);
  if (Q.isEmpty()) return;
  QPainter P(&FOwner.ImageForPainting());
  P.setFont(Font);
  P.setPen(ToQColor(FontColor));
  P.drawText(QPoint(X, Y + Cell.Ascent), Q);
}

int TChartCanvas::TextWidth(const std::string& Text) const {
  return QFontMetrics(ChartFont(*this)).horizontalAdvance(QString::fromStdString(Text));
}

int TChartCanvas::TextHeight(const std::string&) const { return TextCell(ChartFont(*this)).Height; }

TScanBitmap::TScanBitmap() : FImage() {}

void TScanBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TScanBitmap::SetHeight(int Value) { SetSize(Width(), Value); }

void TScanBitmap::SetSize(int NewWidth, int NewHeight) {
  NewWidth = std::max(0, NewWidth);
  NewHeight = std::max(0, NewHeight);
  ResetRowCache();
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  QImage Next;
  if (NewWidth > 0 && NewHeight > 0) {
    Next = QImage(NewWidth, NewHeight, QImage::Format_RGB32);
    if (Next.isNull()) {
      // Too large for memory: the bitmap is empty rather than a size without pixels behind it.
      NewWidth = NewHeight = 0;
    } else {
      Next.fill(0u);
      const int CommonWidth = std::min(NewWidth, FImage.width()), CommonHeight = std::min(NewHeight, FImage.height());
      for (int Y = 0; Y < CommonHeight; ++Y)
        std::memcpy(Next.scanLine(Y), FImage.constScanLine(Y), static_cast<std::size_t>(CommonWidth) * 4);
    }
  }
  FImage = std::move(Next);
  FWidth = NewWidth;
  FHeight = NewHeight;
}

uint32_t* TScanBitmap::PixelPtr(int X, int Y) {
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return nullptr;
  const auto H = static_cast<std::size_t>(Height());
  if (FRowCache.size() != H) FRowCache.assign(H, nullptr);
  uint32_t*& Row = FRowCache[static_cast<std::size_t>(Y)];
  if (!Row) Row = reinterpret_cast<uint32_t*>(FImage.scanLine(Y));
  return Row + X;
}

void TScanBitmap::ResetRowCache() noexcept { FRowCache.clear(); }

void TScanBitmap::BlitTo(QImage& Target, int X, int Y) const {
  if (Target.isNull() || FImage.isNull()) return;
  const int X0 = std::max(0, X), Y0 = std::max(0, Y);
  const int X1 = std::min(Target.width(), X + FImage.width()), Y1 = std::min(Target.height(), Y + FImage.height());
  for (int Ty = Y0; Ty < Y1; ++Ty) {
    const auto* Src = reinterpret_cast<const uint32_t*>(FImage.constScanLine(Ty - Y)) + (X0 - X);
    auto* Dst = reinterpret_cast<uint32_t*>(Target.scanLine(Ty)) + X0;
    // The chart leaves the fourth byte of its single pixels at 0; the screen image wants it set.
    for (int I = 0; I < X1 - X0; ++I) Dst[I] = Src[I] | 0xFF000000u;
  }
}

void TScanBitmap::FillPixels(int Left, int Top, int Right, int Bottom, uint32_t Word) noexcept {
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  Right = std::min(Right, Width());
  Bottom = std::min(Bottom, Height());
  if (Left >= Right) return;
  for (int Y = Top; Y < Bottom; ++Y) {
    uint32_t* Row = PixelPtr(0, Y);
    std::fill(Row + Left, Row + Right, Word);
  }
}
