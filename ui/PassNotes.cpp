#include "PassNotes.h"

#include "engine/Conditions.h"
#include "engine/FloatText.h"

QStringList PassNoteLines(const TPassNotes& Notes) {
  QStringList Lines;
  // What was asked for, a line each; what the system said of the machine is Run Details' message.
  for (const TRunCondition& C : Notes.Conditions)
    if (C.Value.empty()) Lines << "Asked for " + QString::fromStdString(ConditionText(C));
  if (Notes.StripCounted)
    Lines << QString("Progress strip during the passes: %1 steps painted, %2 paints on the window, %3 ms in all")
                 .arg(Notes.StripFills)
                 .arg(Notes.StripPaints)
                 .arg(QString::fromStdString(FloatText(static_cast<double>(Notes.StripNanoseconds) / 1e6)));
  return Lines;
}
