#pragma once
// What the window noted about a run's passes beyond the record: the conditions asked for beyond
// the design's options and what the system granted, and how often the progress strip was painted
// while they ran and how long that took, as lines of Run Details' conditions.
#include <QStringList>
#include <cstdint>

#include "engine/RunConditions.h"

struct TPassNotes {
  TRunConditions Conditions;
  bool StripCounted = false;
  int64_t StripFills = 0;   // steps that painted columns into the strip
  int64_t StripPaints = 0;  // paints of the strip on the window
  int64_t StripNanoseconds = 0;
};

QStringList PassNoteLines(const TPassNotes& Notes);
