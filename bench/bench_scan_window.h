// A whole scan run from the real main window, with the GUI thread's longest stall measured by a 1 ms timer.
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <QEventLoop>
#include <QTimer>

#include "bench/bench_scan_corpus.h"
#include "platform/desktop.h"
#include "scanner/window1.h"

namespace benchscan {

// Answers the folder choosers in turn and opens nothing.
class ScriptedDesktop : public platform::Desktop {
 public:
  void Launch(const std::string&, platform::OnRefused) override {}
  std::string UserName() override { return "examiner"; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    if (answers.empty()) return std::nullopt;
    std::string next = answers.front();
    answers.pop_front();
    return next;
  }

  std::deque<std::string> answers;
};

struct WindowRun {
  double longest_stall_ms = 0;
  double seconds = 0;
  long ticks = 0;
  std::string run_folder;
};

// Picks the source and the destination through the window's own handlers, presses Start from the event
// loop as a click would, and times every gap between the ticks until the run is back to idle. The press
// itself is inside the measured span: a window must not freeze while it starts a run either.
inline WindowRun RunInWindow(const std::string& source, const std::string& destination) {
  using Clock = std::chrono::steady_clock;
  ScriptedDesktop desktop;
  platform::SetDesktopForTesting(&desktop);
  WindowRun result;
  {
    scanner::Window1 window;
    window.show();
    desktop.answers = {source};
    window.StaticText1_MouseDown(3);
    desktop.answers = {destination};

    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    bool measuring = false;
    Clock::time_point start, last;
    auto gap = [&] {
      const Clock::time_point now = Clock::now();
      if (measuring) {
        result.longest_stall_ms =
            std::max(result.longest_stall_ms, std::chrono::duration<double, std::milli>(now - last).count());
        ++result.ticks;
      }
      last = now;
      return now;
    };
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] { gap(); });
    QObject::connect(&window, &scanner::Window1::runEnded, &loop, [&] {
      result.seconds = std::chrono::duration<double>(gap() - start).count();
      loop.quit();
    });
    QTimer::singleShot(50, &loop, [&] {
      start = last = Clock::now();
      measuring = true;
      window.pbut_Action();
      if (window.pbut->text() != QStringLiteral("Stop")) Die("Start did not begin a run");
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop,
                     [] { Die("the windowed run did not end in 10 minutes"); });
    watchdog.start(10 * 60 * 1000);
    ticker.start();
    loop.exec();
    ticker.stop();
    if (window.outputfolder) result.run_folder = window.outputfolder->AbsolutePath();
  }  // the window waits for its thread before it goes
  platform::SetDesktopForTesting(nullptr);
  return result;
}

}  // namespace benchscan
