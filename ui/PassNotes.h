#pragma once
// What the window noted about a run's passes beyond the record: how often the progress strip was
// painted while they ran and how long that took, as lines of Run Details' conditions.
#include <QStringList>
#include <cstdint>

struct TPassNotes {
  bool StripCounted = false;
  int64_t StripFills = 0;   // steps that painted columns into the strip
  int64_t StripPaints = 0;  // paints of the strip on the window
  int64_t StripNanoseconds = 0;
};

QStringList PassNoteLines(const TPassNotes& Notes);
