#pragma once
// A one-line progress bar on standard error, drawn only where that is a terminal, and only once a
// run has lasted longer than a moment. Lines printed meanwhile go above it.
#include <cstdint>
#include <string>

class TProgressBar {
 public:
  // Enabled false: nothing is ever drawn (not a terminal, or --quiet).
  explicit TProgressBar(bool Enabled);
  // A new run (or stage) of Title begins: the moment counts from now.
  void Begin(const std::string& Title);
  void Stage(const std::string& Text);
  void Progress(double Fraction);
  // Takes the bar off the line, so that a line can be printed; the next update draws it again.
  void Clear();

 private:
  void Draw();
  bool Enabled_;
  bool Shown_ = false;
  int64_t Began_ = 0;
  int64_t LastDrawn_ = 0;
  std::string Title_, Stage_;
  double Fraction_ = 0.0;
};
