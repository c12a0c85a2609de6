/*
 * Builds the All Benchmarks page's rows from the records and the last sweep's outcome per list
 * index, and turns each outcome into the words shown. BenchmarkRows walks the records in list
 * order and calls SweepStepText for each index the sweep reached.
 */
#include "BenchmarkRows.h"

#include "devices/Devices.h"

QString SweepStepText(TSweepStep Step, const std::string& Name, bool HasPasses) {
  QString Text;
  switch (Step) {
    case TSweepStep::Ran:
      return "ran";
    case TSweepStep::Refused:
      Text = QString("refused: needs %1, which was missing").arg(DeviceText(DeviceOf(Name)));
      break;
    case TSweepStep::Failed:
      Text = "failed: its run ended in an error, which ended the sweep";
      break;
    case TSweepStep::NotReached:
      Text = "not reached: the sweep ended before it";
      break;
  }
  // Ran returns early, so only the other outcomes can get the earlier-run suffix, e.g. a refused
  // benchmark with passes reads "refused: needs ...; the figures are of an earlier run".
  return HasPasses ? Text + "; the figures are of an earlier run" : Text;
}

std::vector<TBenchmarkRow> BenchmarkRows(const std::vector<TbufType>& Records, const std::vector<TSweepStep>& LastSweep,
                                         const std::function<QString(int)>& Name,
                                         const std::function<TStatusKind(int)>& Kind) {
  std::vector<TBenchmarkRow> Rows;
  for (std::size_t I = 0; I < Records.size(); ++I) {
    const int Index = static_cast<int>(I);
    const TbufType& Rec = Records[I];
    TBenchmarkRow Row;
    Row.Index = Index;
    // Without a Name callback the record's own name is used; the chosen name also picks the device
    // named in a refusal.
    Row.Name = Name ? Name(Index) : QString::fromStdString(Rec.Name);
    // With no passes the summary keeps its default of zero passes; without a Kind callback the
    // status kind is DeviceCall.
    if (!Rec.Passes.empty()) Row.Summary = SummarizeRecord(Rec, Kind ? Kind(Index) : TStatusKind::DeviceCall);
    const bool HasPasses = Row.Summary.All.Passes > 0;
    // Indexes past the sweep's end get no LastSweep text, e.g. three records and a two-step sweep
    // leave the third without one.
    const bool InSweep = I < LastSweep.size();
    if (InSweep) Row.LastSweep = SweepStepText(LastSweep[I], Row.Name.toStdString(), HasPasses);
    // A benchmark without passes that the sweep ran has nothing to show and is left out; one
    // without passes that was refused, failed or not reached is kept.
    if (HasPasses || (InSweep && LastSweep[I] != TSweepStep::Ran)) Rows.push_back(std::move(Row));
  }
  return Rows;
}
