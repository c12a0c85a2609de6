#include "TerminalHost.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Error.h"

TTerminalHost::TTerminalHost(bool Quiet, bool Terminal) : Quiet_(Quiet), Bar_(Terminal && !Quiet) {
  Conditions.Refused = [this](const std::string& Line) { Say(Line, true); };
  Conditions.Warned = [this](const std::string& Line) { Say(Line, true); };
}

void TTerminalHost::Say(const std::string& Line, bool Always) {
  if (Quiet_ && !Always) return;
  Bar_.Clear();
  std::fprintf(stderr, "%s\n", Line.c_str());
  std::fflush(stderr);
}

// Past the timed loop (which stops itself), the statistics and the sort report their progress
// here: an interrupt ends them at the next report.
void TTerminalHost::StopIfAsked() const {
  if (Engine.StopRequested && !StoppedText.empty()) throw EVelmoraError(StoppedText);
}

void TTerminalHost::ShowStage(const std::string& Text, TColor, float) { Bar_.Stage(Text); }

void TTerminalHost::ShowProgress(double Fraction) {
  Bar_.Progress(Fraction);
  StopIfAsked();
}

// The window's status lines: the priority asked for and what became of it. Under --quiet only a
// refusal is said.
void TTerminalHost::AppendStatus(const std::string& Line) {
  const bool Refused = Line.find(" refused by the system") != std::string::npos;
  if (RunLines || Refused) Say(Line, Refused);
}

void TTerminalHost::AppendResult(const std::string& Line) {
  if (RunLines) Say(Line);
}

const TStopFlag& TTerminalHost::StopFlag() const { return Engine.StopRequested; }

void TTerminalHost::PassesStarting(const TbufType& Rec, const TRunConditions& Granted) {
  StoppedText.clear();
  Taken[Rec.Name] = Granted;
}

void TTerminalHost::PassesEnded() noexcept {
  StoppedText = "The run was stopped after all its " + PassCount + " passes, before their figures were complete.";
}

TPassesDone TTerminalHost::Run(TbufType& Rec, const TPassesJob& Job, TRunDevice* Device) {
  Bar_.Clear();
  return Isolation->Run(Rec, Job, Device);
}
