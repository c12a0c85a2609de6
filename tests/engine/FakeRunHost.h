/*
 * A recording host for run tests that takes the run's host, window and device roles in one object:
 * Window() returns itself and each request names it as the device. Calls that show or report
 * output only append to public vectors or bump counters. Calls that ask for a setting return
 * public fields a test sets beforehand. ShowStage and ProcessMessages both go through Pump, so an
 * OnPump hook can act in the middle of a run. Edges and HandlerEdges keep the order in which the
 * run's edges and handler calls arrived.
 */
#pragma once
// A window stand-in that records what a run writes and lets a test script the controls.
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Host.h"
#include "engine/Run.h"

// One ShowStage call, with its arguments kept exactly as passed.
struct TStageCall {
  std::string Text;
  TColor Color;
  float Fraction;
};

class TFakeRunHost : public TRunHost, public TRunWindow, public TRunDevice {
 public:
  std::vector<std::string> ResultLines, StatusLines;
  std::vector<TStageCall> Stages;
  std::vector<double> Progress;
  std::vector<std::pair<std::string, TProbeProc>> Items;
  std::string PassCount = "10";
  bool RandomDelays = false, Messages = false, High = false, Rendering = false;
  // StripWidth is what ProgressWidth reports, so progress tests can set the strip's width in
  // pixels.
  int ListIndex = 0, TabIndex = 0, StripWidth = 976;
  int Beeps = 0, Pumps = 0, PaintBackgrounds = 0, ChartStales = 0, RunStarts = 0, RunEnds = 0;
  std::vector<bool> ButtonStates;  // every SetRunButtonsEnabled, in order
  // Every RunHandlerStarted (true) and RunHandlerEnded (false), in order, with what they saw.
  struct THandlerEdge {
    bool Started;
    bool RunActive;
    bool ButtonsEnabled;
  };
  // Each entry also records Engine.RunActive and the button state at the moment of the call.
  std::vector<THandlerEdge> HandlerEdges;
  std::vector<bool> HighContrastStates;
  std::function<void()> OnPump;  // runs inside ProcessMessages and ShowStage
  // By default every device name counts as available; a test swaps this in to refuse some names.
  std::function<bool(const std::string&)> Available = [](const std::string&) { return true; };
  int32_t Warmup = 0;
  // The order of the run's edges: "passes starting", "run starting", "passes ended", "run ended".
  std::vector<std::string> Edges;

  TRunWindow& Window() override { return *this; }
  // The stage text also goes into StatusLines, so StatusLines keeps stage texts and appended lines
  // in one call order; the pump comes after both are recorded.
  void ShowStage(const std::string& Text, TColor Color, float Fraction) override {
    Stages.push_back({Text, Color, Fraction});
    StatusLines.push_back(Text);
    Pump();
  }
  void ShowProgress(double Fraction) override { Progress.push_back(Fraction); }
  int ProgressWidth() const override { return StripWidth; }
  void AppendStatus(const std::string& Line) override { StatusLines.push_back(Line); }
  void AppendResult(const std::string& Line) override { ResultLines.push_back(Line); }
  void ProcessMessages() override { Pump(); }
  const TStopFlag& StopFlag() const override { return Engine.StopRequested; }
  std::string LongTimeText() override { return "12:00:00"; }
  void Beep() override { ++Beeps; }
  int ItemCount() const override { return static_cast<int>(Items.size()); }
  // The index goes through at(), so an out-of-range index throws std::out_of_range.
  std::string ItemName(int Index) const override { return Items.at(static_cast<std::size_t>(Index)).first; }

  int SelectedListIndex() const override { return ListIndex; }
  int SelectedTabIndex() const override { return TabIndex; }
  void SelectTab(int Index) override { TabIndex = Index; }
  std::string PassCountText() const override { return PassCount; }
  // The request is built from the fields as they stand at this call, and it reads PerSecond and
  // DecimalSeparator from Engine each time.
  TRunRequest Request(int Index) override {
    TRunRequest R;
    R.Name = ItemName(Index);
    R.Probe = Items.at(static_cast<std::size_t>(Index)).second;
    R.Options = {RandomDelays, Messages, High};
    R.Warmup = Warmup;
    R.Device = this;
    R.PerSecond = Engine.PerfFrequency;
    R.DecimalSeparator = Engine.DecimalSeparator;
    return R;
  }
  void SetRunButtonsEnabled(bool Enabled) override { ButtonStates.push_back(Enabled); }
  void RunHandlerStarted() override { HandlerEdges.push_back({true, Engine.RunActive, ButtonsEnabled()}); }
  void RunHandlerEnded() noexcept override { HandlerEdges.push_back({false, Engine.RunActive, ButtonsEnabled()}); }
  void SetHighContrastVisible(bool Visible) override { HighContrastStates.push_back(Visible); }
  void FocusWindow() override {}
  void PaintBackground(TbufType&) override { ++PaintBackgrounds; }
  void ChartStale() override { ++ChartStales; }
  bool RenderActive() const override { return Rendering; }
  bool DeviceAvailable(const std::string& Name) override { return Available(Name); }
  void RunStarting(int64_t, TRunObserver&) override {
    ++RunStarts;
    Edges.push_back("run starting");
  }
  void RunEnded() noexcept override {
    ++RunEnds;
    Edges.push_back("run ended");
  }
  void PassesStarting(const TbufType&, const TRunConditions&) override { Edges.push_back("passes starting"); }
  void PassesEnded() noexcept override { Edges.push_back("passes ended"); }

 private:
  // With no SetRunButtonsEnabled call yet, the buttons count as enabled; otherwise the last call
  // wins, so false then true gives true.
  bool ButtonsEnabled() const { return ButtonStates.empty() || ButtonStates.back(); }
  // The count goes up before the hook runs, so a hook that reads Pumps sees its own call counted.
  void Pump() {
    ++Pumps;
    if (OnPump) OnPump();
  }
};
