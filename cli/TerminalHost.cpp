#include "TerminalHost.h"

#include <ctime>

#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "platform/LocalTime.h"

TTerminalHost::TTerminalHost(bool Quiet, bool Terminal) : Quiet_(Quiet), Bar_(Terminal && !Quiet) {
  Conditions.Refused = [this](const std::string& Line) { Say(Line, true); };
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

// A hundred reports a run: enough for the bar, and for an interrupt to be seen within a sort.
int TTerminalHost::ProgressWidth() const { return 100; }

// The window's status lines: the priority asked for and what became of it. Under --quiet only a
// refusal is said.
void TTerminalHost::AppendStatus(const std::string& Line) {
  Say(Line, Line.find(" refused by the system") != std::string::npos);
}

void TTerminalHost::AppendResult(const std::string& Line) { Say(Line); }

std::string TTerminalHost::LongTimeText() {
  std::tm Local{};
  long Offset = 0;
  platform::LocalCalendar(static_cast<int64_t>(std::time(nullptr)), Local, Offset);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Local.tm_hour, Local.tm_min, Local.tm_sec);
  return Text;
}

int TTerminalHost::ItemCount() const { return static_cast<int>(Registrations.size()); }
std::string TTerminalHost::ItemName(int Index) const { return Registrations.at(static_cast<std::size_t>(Index)).Name; }
TProbeProc TTerminalHost::ItemProbe(int Index) const { return Registrations.at(static_cast<std::size_t>(Index)).Probe; }

bool TTerminalHost::DeviceAvailable(const std::string& Name) { return ::DeviceAvailable(Name); }
void TTerminalHost::RunStarting(int64_t RunStart) {
  StoppedText.clear();
  DevicesRunStarting(RunStart);
}

void TTerminalHost::RunEnded() {
  DevicesRunEnded();
  StoppedText = "The run was stopped after all its " + PassCount + " passes, before their figures were complete.";
}
void TTerminalHost::PassesStarting(TbufType& Rec) {
  Conditions.Take();
  Taken[Rec.Name] = Conditions.Last();
}
void TTerminalHost::PassesEnded() noexcept { Conditions.GiveBack(); }
