#pragma once
// Waits for a state, never for a time: runs the event loop, letting it reach idle (where the chart
// renders), until a condition holds or until it has been idle a number of times. A state that never
// comes fails the test after a bound, naming what it waited for, instead of a silent CTest time-out.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <source_location>
#include <string>

namespace velmora_test {

// Far beyond any state a test waits for, even under the sanitizers on a loaded machine, and well
// within CTest's time-out of a test.
inline constexpr std::chrono::seconds RunUntilBound{60};

// Runs the event loop until Done() holds, and gives true. A zero-interval timer keeps the loop
// turning and asks Done() at every turn: a wake-up taken by some nested message processing cannot
// leave the loop asleep, and the loop still reaches idle at every turn. Past the bound the test
// fails at the caller's line, naming What (the state waited for), and this gives false.
inline bool RunUntil(const std::string& What, const std::function<bool()>& Done,
                     const std::source_location Where = std::source_location::current()) {
  if (Done()) return true;
  const auto Deadline = std::chrono::steady_clock::now() + RunUntilBound;
  bool Held = false;
  QEventLoop Loop;
  QTimer Turn;
  Turn.setInterval(0);
  QObject::connect(&Turn, &QTimer::timeout, &Loop, [&Loop, &Done, &Held, Deadline] {
    Held = Done();
    if (Held || std::chrono::steady_clock::now() >= Deadline) Loop.quit();
  });
  Turn.start();
  Loop.exec();
  if (!Held)
    ADD_FAILURE_AT(Where.file_name(), static_cast<int>(Where.line()))
        << "waited " << RunUntilBound.count() << " s in vain for " << What;
  return Held;
}

// Runs the event loop until it has reached idle Times times: a handler run at idle has had that
// many chances, and what one idle moment queues has run by the next.
inline void ReachIdle(int Times = 1, const std::source_location Where = std::source_location::current()) {
  int Seen = 0;
  const QMetaObject::Connection Counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&Seen] { ++Seen; });
  RunUntil(
      "the event loop to reach idle " + std::to_string(Times) + " times", [&Seen, Times] { return Seen >= Times; },
      Where);
  QObject::disconnect(Counting);
}

}  // namespace velmora_test
