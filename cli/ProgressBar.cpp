/*
 * Draws a bar of 30 cells, the percent, the title and the stage on one line of standard error,
 * padded or cut to 79 columns and rewritten in place after a carriage return. Begin resets the
 * state and starts the moment, Stage and Progress update it and try to draw, and Clear blanks the
 * line.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "platform/Counter.h"

namespace {
constexpr int BarCells = 30;
constexpr int LineWidth = 79;
// Shown after 0.3 s of a run, redrawn at most ten times a second (the counter's rate is known only
// at run time on some systems).
int64_t MomentTicks() { return platform::CounterFrequency * 3 / 10; }
int64_t RedrawTicks() { return platform::CounterFrequency / 10; }
}  // namespace

TProgressBar::TProgressBar(bool Enabled) : Enabled_(Enabled) {}

void TProgressBar::Begin(const std::string& Title) {
  Title_ = Title;
  Stage_.clear();
  Fraction_ = 0.0;
  Began_ = platform::ReadCounter();
  LastDrawn_ = 0;
}

void TProgressBar::Stage(const std::string& Text) {
  Stage_ = Text;
  Draw();
}

void TProgressBar::Progress(double Fraction) {
  Fraction_ = std::clamp(Fraction, 0.0, 1.0);
  Draw();
}

void TProgressBar::Clear() {
  if (!Shown_) return;
  std::fprintf(stderr, "\r%*s\r", LineWidth, "");
  std::fflush(stderr);
  Shown_ = false;
  LastDrawn_ = 0;
}

void TProgressBar::Draw() {
  if (!Enabled_) return;
  const int64_t Now = platform::ReadCounter();
  // Nothing is drawn before 0.3 s; after that, at most once per tenth of a second. LastDrawn_ of 0
  // means undrawn, so the first update after the moment, or after Clear, draws.
  if (Now - Began_ < MomentTicks() || (LastDrawn_ != 0 && Now - LastDrawn_ < RedrawTicks())) return;
  LastDrawn_ = Now;
  // Truncation: a fraction of 0.55 gives 16 '#', 14 '-' and "55%".
  const int Done = static_cast<int>(Fraction_ * BarCells);
  std::string Line = "[" + std::string(static_cast<std::size_t>(Done), '#') +
                     std::string(static_cast<std::size_t>(BarCells - Done), '-') + "] " +
                     std::to_string(static_cast<int>(Fraction_ * 100.0)) + "% " + Title_ + " " + Stage_;
  if (Line.size() > LineWidth) Line.resize(LineWidth);
  std::fprintf(stderr, "\r%-*s", LineWidth, Line.c_str());
  std::fflush(stderr);
  Shown_ = true;
}
