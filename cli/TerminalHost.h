#pragma once
// The run's host for the terminal: the headless host with the command line's options, whose
// panes are lines on standard error and whose strip is a progress bar.
#include <map>
#include <string>

#include "HeadlessHost.h"
#include "ProgressBar.h"
#include "engine/Conditions.h"

class TTerminalHost : public THeadlessHost {
 public:
  TTerminalHost(bool Quiet, bool Terminal);

  TConditions Conditions;
  std::map<std::string, TRunConditions> Taken;  // by benchmark name: what its last run was granted
  // What an interrupt during the figures says; empty while a run's loop (which stops itself) is
  // to come or under way.
  std::string StoppedText;
  // The window's status and result lines of each run; refusals are said whatever this says.
  bool RunLines = true;

  // A line for the user on standard error (above the progress bar); Always also under --quiet.
  void Say(const std::string& Line, bool Always = false);
  void Began(const std::string& Title) { Bar_.Begin(Title); }
  void Finished() { Bar_.Clear(); }

  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  void RunStarting(int64_t RunStart) override;
  void RunEnded() override;
  void PassesStarting(TbufType& Rec) override;
  void PassesEnded() noexcept override;
  int32_t WarmupPasses() const override { return Conditions.Warmup; }

 private:
  void StopIfAsked() const;
  bool Quiet_;
  TProgressBar Bar_;
};
