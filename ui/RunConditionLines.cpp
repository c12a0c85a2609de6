/*
 * Builds a run's condition lines as plain text. The priority line always comes first. The function
 * then returns at the first gap in what the usage tells: usage not measured, or counts unknown.
 * With unknown counts it gives the process-wide page faults where they are known.
 */
#include "RunConditionLines.h"

QStringList RunConditionLines(const TRunUsage& Usage, bool HighPriorityAsked, bool HighPriorityObtained) {
  QStringList Lines;
  if (!HighPriorityAsked)
    Lines << "Priority: normal, as asked";
  else if (HighPriorityObtained)
    Lines << "Priority: high, as asked";
  else
    Lines << "Priority: normal; the system refused the high priority asked for";
  if (!Usage.Measured) return Lines << "Processor, context switches and page faults: not measured for this run";
  // A negative processor number reads as unknown.
  const auto Cpu = [](int C) { return C < 0 ? QString("unknown") : QString::number(C); };
  // One processor is named once only when both ends agree and are known; -1 at both ends reads as
  // unknown twice.
  if (Usage.CpuFirst == Usage.CpuLast && Usage.CpuFirst >= 0)
    Lines << QString("Processor: %1 at the first pass and at the last").arg(Usage.CpuFirst);
  else
    Lines << QString("Processor: %1 at the first pass, %2 at the last").arg(Cpu(Usage.CpuFirst), Cpu(Usage.CpuLast));
  if (!Usage.CountsKnown && Usage.ProcessPageFaults)
    return Lines << "Context switches: not told by this system"
                 << QString("Page faults of the whole process, soft and hard: %1").arg(*Usage.ProcessPageFaults);
  if (!Usage.CountsKnown) return Lines << "Context switches and page faults: not told by this system";
  Lines << QString("Context switches: %1 voluntary, %2 involuntary")
               .arg(Usage.VoluntarySwitches)
               .arg(Usage.InvoluntarySwitches);
  return Lines << QString("Minor page faults: %1").arg(Usage.MinorFaults);
}
