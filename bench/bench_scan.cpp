// Scan time over 1,000 and 10,000 previews against a read-and-copy floor; the window's GUI thread stalls.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>

#include "bench/bench_scan_corpus.h"
#include "bench/bench_scan_floor.h"
#include "bench/bench_scan_window.h"
#include "platform/file_sync.h"
#include "scanner/scan_run.h"

namespace {

namespace fs = std::filesystem;
using benchscan::Corpus;
using benchscan::Die;

// Distinct pictures per kind; the folders are filled with hard links to them.
constexpr int kDistinctPerKind = 24;
// Rounds alternate the three measured passes, so a slow spell of this shared machine hits them alike.
constexpr int kRounds = 3;
// 1k runs timed one after another in a round, as many as make up the entries of one 10k run.
constexpr int kSmallRunsInRow = 10;

// A scratch folder under $TMPDIR (or /tmp) that goes, with everything in it, however main returns.
class Scratch {
 public:
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string templ =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/tallowmere-bench-scan-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) Die("cannot create a scratch folder");
    path_ = templ;
    benchscan::ScratchFolder() = path_;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Drops the run's calls, as a window that is not there would, but notes the time of every 1000th pass.
class SegmentView : public scanner::ScanView {
 public:
  static constexpr int kSegment = 1000;

  // The run calls SetProgress once at the top of every pass.
  void SetProgress(int) override {
    if (++passes_ % kSegment != 0) return;
    const auto now = std::chrono::steady_clock::now();
    segments.push_back(std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  void SetStatus(const std::string&) override {}
  void SetCount(const std::string&) override {}
  void SetPreview(const QImage&) override {}
  void ShowIdle() override {}
  void OpenRunFolder(const platform::FolderItem&) override {}
  void LogDiagnostic(const std::string&) override {}
  void ReportEndedEarly(const std::string& message) override { std::fprintf(stderr, "run ended early: %s\n", message.c_str()); }

  std::vector<double> segments;  // seconds per kSegment passes, in order

 private:
  int passes_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Writes back what earlier steps left dirty, so one step's writeback does not land in the next's time.
void Settle() {
  ::sync();
}

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) Die("cannot remove " + path + ": " + ec.message());
}

struct RunCheck {
  int copies = 0;
  int label_folders = 0;
};

// Counts the copies a run made and checks that its log records every one of them and nothing failed.
RunCheck CheckRun(const std::string& run_folder, const Corpus& corpus) {
  RunCheck check;
  for (const auto& entry : fs::recursive_directory_iterator(run_folder)) {
    if (entry.is_directory())
      ++check.label_folders;
    else if (entry.is_regular_file() && entry.path().parent_path() != run_folder)
      ++check.copies;
  }
  std::ifstream in(run_folder + "/Log.txt");
  std::stringstream log;
  log << in.rdbuf();
  const std::string text = log.str();
  if (text.find("Ended early") != std::string::npos || text.find("Copy failed") != std::string::npos)
    Die("the run in " + run_folder + " did not complete cleanly");
  if (text.find("Completed - ") == std::string::npos) Die("the run log in " + run_folder + " has no footer");
  if (check.copies != corpus.matches)
    Die("the run copied " + std::to_string(check.copies) + " entries; " + std::to_string(corpus.matches) +
        " match");
  return check;
}

struct HeadlessRun {
  double seconds = 0;
  double syncing = 0;  // of which waiting for flushes
  std::vector<double> segments;
};

// The run folder is left for the caller to remove, so that runs made one after another can keep their
// copies on the file system as a single longer run would.
HeadlessRun ScanHeadless(const Corpus& corpus, const std::string& run_folder) {
  if (::mkdir(run_folder.c_str(), 0755) != 0) Die("cannot create " + run_folder);
  const scanner::ScanControls controls;
  SegmentView view;
  const scanner::ScanRequest request{platform::FolderItem(run_folder), platform::FolderItem(corpus.folder),
                                     QSize(535, 515)};
  HeadlessRun run;
  const auto synced_before = platform::TimeSpentSyncing();
  run.seconds = Seconds([&] { scanner::Thread1_Run(request, controls, view, [] { return false; }); });
  run.syncing = std::chrono::duration<double>(platform::TimeSpentSyncing() - synced_before).count();
  run.segments = std::move(view.segments);
  CheckRun(run_folder, corpus);
  return run;
}

double Floor(const Corpus& corpus, const std::string& out_folder) {
  int copies = 0;
  const double seconds = Seconds([&] { copies = benchscan::RunFloor(corpus, out_folder); });
  if (copies != corpus.matches) Die("the floor copied " + std::to_string(copies) + " entries");
  Remove(out_folder);
  return seconds;
}

double MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  Scratch scratch;
  std::printf("scratch folder: %s\n", scratch.path().c_str());
  std::fflush(stdout);

  const std::string pool_folder = scratch / "pool";
  if (::mkdir(pool_folder.c_str(), 0755) != 0) Die("cannot create " + pool_folder);
  benchscan::Pool pool(pool_folder, kDistinctPerKind);
  const double generate_s = Seconds([&] { pool.Generate(); });
  std::printf(
      "generated %d distinct previews per kind (%.0f MiB) in %.1f s; %d candidates classified otherwise "
      "and were replaced\n",
      kDistinctPerKind, MiB(pool.Bytes()), generate_s, pool.Rejected());
  const Corpus small = benchscan::MakeCorpus(pool, scratch / "source-1k", 1000, 1);
  const Corpus large = benchscan::MakeCorpus(pool, scratch / "source-10k", 10000, 2);
  for (const Corpus* c : {&small, &large})
    std::printf("folder of %d hard links: %.0f MiB through the links, %d matches of %.0f MiB\n", c->entries,
                MiB(c->bytes), c->matches, MiB(c->match_bytes));
  std::fflush(stdout);
  Floor(large, scratch / "warm-up");  // the pool is read from the page cache by everything below alike

  // A run's copies pile up as dirty pages that the kernel writes back while the run goes on, so a 10k run
  // pays for ten times the writeback of a 1k run. The 1k side is therefore timed as ten runs in a row that
  // keep their copies until all ten are done: both sides then write the same bytes, and the ratio shows how
  // the scan's own work grows with the folder. The first of the ten, timed from a clean start, gives the
  // ratio against one 1k run alone.
  std::vector<double> small_alone_s, small_in_row_s, large_s, floor_s, flush_share;
  for (int round = 1; round <= kRounds; ++round) {
    Settle();
    double in_row = 0;
    for (int run = 0; run < kSmallRunsInRow; ++run) {
      const double seconds = ScanHeadless(small, scratch / ("run-1k-" + std::to_string(run))).seconds;
      if (run == 0) small_alone_s.push_back(seconds);
      in_row += seconds;
    }
    small_in_row_s.push_back(in_row / kSmallRunsInRow);
    for (int run = 0; run < kSmallRunsInRow; ++run) Remove(scratch / ("run-1k-" + std::to_string(run)));
    Settle();
    const HeadlessRun large_run = ScanHeadless(large, scratch / "run-10k");
    large_s.push_back(large_run.seconds);
    flush_share.push_back(100.0 * large_run.syncing / large_run.seconds);
    Remove(scratch / "run-10k");
    Settle();
    floor_s.push_back(Floor(large, scratch / "floor"));
    const auto [fastest, slowest] = std::minmax_element(large_run.segments.begin(), large_run.segments.end());
    std::printf("round %d: scan 1k %.2f s alone, %.2f s a run in a row of %d; ", round, small_alone_s.back(),
                small_in_row_s.back(), kSmallRunsInRow);
    std::printf("scan 10k %.2f s (%.2f to %.2f s per 1000 entries, first %.2f, last %.2f); ", large_s.back(),
                *fastest, *slowest, large_run.segments.front(), large_run.segments.back());
    std::printf("floor 10k %.2f s\n", floor_s.back());
    std::fflush(stdout);
  }
  const double scan_small = Median(small_in_row_s), scan_large = Median(large_s),
               floor_large = Median(floor_s);
  std::printf("copies counted and run logs checked after every run: %d of %d entries (1k), %d of %d (10k)\n",
              small.matches, small.entries, large.matches, large.entries);
  std::printf("scan 10k/1k time ratio against one 1k run alone: %.2f\n", scan_large / Median(small_alone_s));

  Settle();
  const std::string destination = scratch / "window-runs";
  if (::mkdir(destination.c_str(), 0755) != 0) Die("cannot create " + destination);
  const benchscan::WindowRun window = benchscan::RunInWindow(large.folder, destination);
  if (window.run_folder.empty()) Die("the window made no run folder");
  const RunCheck copied = CheckRun(window.run_folder, large);
  Remove(destination);
  std::printf("windowed scan 10k: %.2f s, %ld timer ticks, %d copies in %d label folders\n", window.seconds,
              window.ticks, copied.copies, copied.label_folders);

  std::printf("scan 10k/1k time ratio: %.2f\n", scan_large / scan_small);
  std::printf("scan vs floor: %.2f\n", scan_large / floor_large);
  std::printf("scan entries/s: %.0f\n", large.entries / scan_large);
  std::printf("scan flush share: %.1f%%\n", Median(flush_share));
  std::printf("gui thread longest stall during scan: %.1f\n", window.longest_stall_ms);
  return 0;
}
