#pragma once
// Waits for a state, never for a time: runs the event loop, letting it reach idle (where the chart
// renders), until a condition holds or until it has been idle a number of times.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>

namespace velmora_test {

// Runs the event loop until Done() holds. A zero-interval timer keeps the loop turning and asks
// Done() at every turn: a wake-up taken by some nested message processing cannot leave the loop
// asleep, and the loop still reaches idle at every turn.
inline void RunUntil(const std::function<bool()>& Done) {
  if (Done()) return;
  QEventLoop Loop;
  QTimer Turn;
  Turn.setInterval(0);
  QObject::connect(&Turn, &QTimer::timeout, &Loop, [&Loop, &Done] {
    if (Done()) Loop.quit();
  });
  Turn.start();
  Loop.exec();
}

// Runs the event loop until it has reached idle Times times: a handler run at idle has had that
// many chances, and what one idle moment queues has run by the next.
inline void ReachIdle(int Times = 1) {
  int Seen = 0;
  const QMetaObject::Connection Counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&Seen] { ++Seen; });
  RunUntil([&Seen, Times] { return Seen >= Times; });
  QObject::disconnect(Counting);
}

}  // namespace velmora_test
