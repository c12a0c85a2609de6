#pragma once
// What the run handlers need of the window beyond what a run reports: its own hooks, the clock's
// text, the benchmark list, the device test and the request its controls make.
#include <cstdint>
#include <string>

#include "Bench.h"
#include "RunObserver.h"
#include "RunRequest.h"
#include "RunWindow.h"

class TRunHost : public TRunObserver {
 public:
  // The window's own hooks. A run without a window implements none: it gets hooks that do nothing.
  virtual TRunWindow& Window() {
    static TRunWindow None;
    return None;
  }

  virtual std::string LongTimeText() = 0;

  // The benchmark list: an item's text and the item chosen.
  virtual int ItemCount() const = 0;
  virtual std::string ItemName(int Index) const = 0;
  virtual int SelectedListIndex() const = 0;
  virtual bool DeviceAvailable(const std::string& Name) = 0;

  // The request for the item at Index as the controls make it, all but its pass count.
  virtual TRunRequest Request(int Index) = 0;
  // The pass-count box's text.
  virtual std::string PassCountText() const = 0;
};
