/*
 * Builds the one-line disturbance report of a run: the verdict from Disturbed, then the moves,
 * switches and load readings. Each reading either states its value or says the system does not
 * tell it.
 */
#include "DisturbanceReadings.h"

#include "Disturbance.h"
#include "FloatText.h"

std::string DisturbanceReadings(const TbufType& Rec, int LogicalCpus, char Separator) {
  const TRunUsage& U = Rec.Usage;
  if (!U.Measured) return "Disturbed: not measured for this run";
  // The processor count is clamped to at least 1 before it is passed to Disturbed, so the verdict
  // and the text use the same count.
  const int Cpus = LogicalCpus > 0 ? LogicalCpus : 1;
  std::string Moves;
  if (!U.Migrations)
    Moves = "moves to another processor not told by this system";
  else if (*U.Migrations == 0)
    Moves = "no move to another processor";
  else
    Moves = "moved to another processor " + std::to_string(*U.Migrations) + (*U.Migrations == 1 ? " time" : " times");
  std::string Switches = "involuntary context switches not told by this system";
  if (U.CountsKnown) {
    // The span is worked out exactly as Disturbed does, so the figure shown is the one the verdict
    // was judged on.
    const double Seconds = Rec.Passes.empty() ? 0.0 : (Rec.Passes.back().End - Rec.Passes.front().Start) / 1e6;
    Switches = std::to_string(U.InvoluntarySwitches) + " involuntary context switches in " +
               FixedText(Seconds, 3, Separator) + " s";
    // This is DisturbedUsage's threshold: 112 switches in 0.370 s exceeds 1 + 3.7 and gets the
    // suffix.
    if (static_cast<double>(U.InvoluntarySwitches) > 1.0 + Seconds * 10.0) Switches += ", more than 10 a second";
  }
  const auto Load = [Separator](const std::optional<double>& L) {
    return L ? FixedText(*L, 2, Separator) : std::string("not told");
  };
  // The load part is written when either reading is known; a missing one reads "not told".
  const std::string Loads = U.LoadStart || U.LoadEnd ? "load " + Load(U.LoadStart) + " at the start and " +
                                                           Load(U.LoadEnd) + " at the end, of " + std::to_string(Cpus) +
                                                           (Cpus == 1 ? " processor" : " processors")
                                                     : std::string("load not told by this system");
  return std::string("Disturbed: ") + (Disturbed(Rec, Cpus) ? "yes" : "no") + " (" + Moves + "; " + Switches + "; " +
         Loads + ")";
}
