#pragma once
// The run's host for the terminal: the benchmark list is the catalogue, the window's controls are
// the command line's options, the panes are lines on standard error, the strip is a progress bar.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ProgressBar.h"
#include "engine/Conditions.h"
#include "engine/Host.h"

class TTerminalHost : public TRunHost {
 public:
  TTerminalHost(bool Quiet, bool Terminal);

  std::string PassCount;  // the box's text
  bool RandomDelays = false;
  bool HighPriority = false;
  int ListIndex = 0;
  TConditions Conditions;
  std::map<std::string, TRunConditions> Taken;  // by benchmark name: what its last run was granted
  // What an interrupt during the figures says; empty while a run's loop (which stops itself) is
  // to come or under way.
  std::string StoppedText;

  // A line for the user on standard error (above the progress bar); Always also under --quiet.
  void Say(const std::string& Line, bool Always = false);
  void Began(const std::string& Title) { Bar_.Begin(Title); }
  void Finished() { Bar_.Clear(); }

  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  int ProgressWidth() const override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  void ProcessMessages() override {}
  std::string LongTimeText() override;
  void Beep() override {}
  int ItemCount() const override;
  std::string ItemName(int Index) const override;
  TProbeProc ItemProbe(int Index) const override;
  int SelectedListIndex() const override { return ListIndex; }
  int SelectedTabIndex() const override { return ListIndex; }
  void SelectTab(int) override {}
  std::string PassCountText() const override { return PassCount; }
  bool RandomDelaysChecked() const override { return RandomDelays; }
  bool MessageChecked() const override { return false; }
  bool HighPriorityChecked() const override { return HighPriority; }
  void SetRunButtonsEnabled(bool) override {}
  void RunHandlerStarted() override {}
  void RunHandlerEnded() noexcept override {}
  void SetHighContrastVisible(bool) override {}
  void FocusWindow() override {}
  void PaintBackground(TbufType&) override {}
  void ChartStale() override {}
  bool RenderActive() const override { return false; }
  bool DeviceAvailable(const std::string& Name) override;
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
