#pragma once
// What velmora-run's runs report, on the terminal: the panes' lines on standard error and the
// strip as a progress bar; and the conditions its runs hold, with what each run was granted.
#include <map>
#include <string>

#include "IsolatedPasses.h"
#include "ProgressBar.h"
#include "engine/Conditions.h"
#include "engine/RunObserver.h"
#include "engine/RunRequest.h"

class TTerminalHost : public TRunObserver, public TPassesRunner {
 public:
  TTerminalHost(bool Quiet, bool Terminal);

  TConditions Conditions;
  std::map<std::string, TRunConditions> Taken;  // by benchmark name: what its last run was granted
  // What an interrupt during the figures says; empty while a run's loop (which stops itself) is
  // to come or under way.
  std::string StoppedText;
  std::string PassCount;  // the pass count's text, as the stopped text says it
  // The window's status and result lines of each run; refusals are said whatever this says.
  bool RunLines = true;
  TIsolatedPasses* Isolation = nullptr;  // --isolate: the passes run in a child process

  // A line for the user on standard error (above the progress bar); Always also under --quiet.
  void Say(const std::string& Line, bool Always = false);
  void Began(const std::string& Title) { Bar_.Begin(Title); }
  void Finished() { Bar_.Clear(); }

  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  // A hundred progress reports a run: enough for a progress bar, and for an interrupt to be seen
  // within a sort.
  int ProgressWidth() const override { return 100; }
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  const TStopFlag& StopFlag() const override;
  void PassesStarting(const TbufType& Rec, const TRunConditions& Granted) override;
  void PassesEnded() noexcept override;
  // The passes in a child process (Isolation), the progress bar cleared first.
  TPassesDone Run(TbufType& Rec, const TPassesJob& Job, TRunDevice* Device) override;

 private:
  void StopIfAsked() const;
  bool Quiet_;
  TProgressBar Bar_;
};
