// The scan run end to end on folders made in the test: copies, run log, display, stop and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "common/copy_file.h"
#include "scanner/scan_run.h"
#include "tests/scanner/scan_fixtures.h"
#include "tests/support/crafted_pictures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using scanner::ScanControls;
using scanner::ScanRequest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Records what the run shows; a hook lets a test act in the middle of a run.
class RecordingView : public scanner::ScanView {
 public:
  void SetProgress(int value) override { progress.push_back(value); }
  void SetStatus(const std::string& text) override {
    status.push_back(text);
    if (on_status) on_status(text);
  }
  void SetCount(const std::string& text) override { count.push_back(text); }
  void SetPreview(const QImage& preview) override { previews.push_back(preview); }
  void ShowIdle() override { ++idle; }
  void OpenRunFolder(const FolderItem& folder) override { opened.push_back(folder.AbsolutePath()); }
  void LogDiagnostic(const std::string& message) override { diagnostics.push_back(message); }
  void ReportEndedEarly(const std::string& message) override { told.push_back(message); }

  std::vector<int> progress;
  std::vector<std::string> status, count, opened, diagnostics, told;
  std::vector<QImage> previews;
  int idle = 0;
  std::function<void(const std::string&)> on_status;
};

// The entries of a folder in the order the run meets them.
std::vector<std::string> FolderOrder(const std::string& path) { return FolderItem(path).EntryNames(); }

std::string Sha256Hex(const std::string& bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", out[i]);
    hex += two;
  }
  return hex;
}

// What a finished run folder says, checked against what it holds.
struct RunFolderAudit {
  bool has_log = false;
  int recorded_copies = 0;   // records with digests
  bool ended_early = false;  // an "Ended early" line
  bool footer = false;       // ends with "Start - " and "Completed - "
};

// The promises a run folder keeps whatever went wrong: every line of the log is whole; every record
// with digests names a copy that holds exactly its source's bytes and has those digests; every
// copy in a label folder has such a record; a footer only follows a reason when there is one.
RunFolderAudit AuditRunFolder(const std::string& run) {
  RunFolderAudit audit;
  std::vector<std::string> recorded;
  if (FolderItem(run + "/Log.txt").Exists()) {
    audit.has_log = true;
    const std::string text = tmtest::ReadFile(run + "/Log.txt");
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends in the middle of a line";
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    for (std::size_t i = 1; i + 6 < log.size(); ++i) {
      if (log[i].rfind("Source - ", 0) != 0) continue;
      if (log[i + 3].rfind("MD5 - ", 0) != 0) continue;  // a failed copy's record
      const std::string source = log[i].substr(9);
      const std::string copy = log[i + 1].substr(std::string("Destination - ").size());
      const std::string bytes = tmtest::ReadFile(copy);
      EXPECT_TRUE(FolderItem(copy).Exists()) << "a record without its copy: " << copy;
      EXPECT_EQ(bytes, tmtest::ReadFile(source)) << copy;
      EXPECT_EQ(log[i + 5], "SHA256 - " + Sha256Hex(bytes)) << copy;
      EXPECT_EQ(log[i + 6], "");
      recorded.push_back(copy);
    }
    audit.recorded_copies = static_cast<int>(recorded.size());
    for (const std::string& line : log) audit.ended_early |= line.rfind("Ended early - ", 0) == 0;
    audit.footer = log.size() >= 2 && log[log.size() - 2].rfind("Start - ", 0) == 0 &&
                   log.back().rfind("Completed - ", 0) == 0;
  }
  for (const std::string& entry : FolderOrder(run)) {
    if (!FolderItem(run + "/" + entry).Directory()) continue;
    for (const std::string& name : FolderOrder(run + "/" + entry)) {
      const std::string copy = run + "/" + entry + "/" + name;
      EXPECT_NE(std::find(recorded.begin(), recorded.end(), copy), recorded.end()) << "a copy without its record: " << copy;
    }
  }
  return audit;
}

void WriteFileAt(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The source names of the records in a run log, in the order they were written.
std::vector<std::string> RecordedNames(const std::string& run) {
  const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
  std::vector<std::string> names;
  for (std::size_t i = 1; i + 1 < log.size(); ++i)
    if (log[i].rfind("Source - ", 0) == 0) names.push_back(log[i - 1]);
  return names;
}

struct Match {
  std::string name;   // entry name in the source folder
  std::string label;  // expected page label
};

class ScanRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((tmp_ / "source").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((tmp_ / "run").c_str(), 0755), 0);
    source_ = tmp_ / "source";
    run_ = tmp_ / "run";
  }

  std::string AddFile(const std::string& name, const std::string& bytes) {
    return tmp_.WriteFile("source/" + name, bytes);
  }

  // Four matches of four sites in four forms, and everything that must simply be passed over.
  std::vector<Match> AddMixedFolder() {
    using namespace tmtest;
    AddFile("fb.jpeg", ExactJpeg(PictureForRule(0, 1)));
    AddFile("tw.JPEG", ExactJpeg(PictureForRule(1, 1)));
    AddFile("yt.png", EncodePng(PictureForRule(6, 5), PngForm::kRgb));
    AddFile("gg", EncodePng(PictureForRule(5, 1), PngForm::kRgba));
    AddFile("plain.png", EncodePng(RgbPicture(300, 200, 0x000000), PngForm::kRgb));
    AddFile("notes.txt", "not a picture\n");
    AddFile("empty", "");
    const std::string whole = ExactJpeg(PatternPicture(400, 300));
    AddFile("cut.jpeg", whole.substr(0, whole.size() / 3));
    EXPECT_EQ(::mkdir((tmp_ / "source/sub").c_str(), 0755), 0);
    return {{"fb.jpeg", RuleLabel(0, 1)}, {"tw.JPEG", RuleLabel(1, 1)}, {"yt.png", RuleLabel(6, 5)},
            {"gg", RuleLabel(5, 1)}};
  }

  void Run(RecordingView& view) {
    ScanRequest request{FolderItem(run_), FolderItem(source_), QSize(535, 515)};
    scanner::Thread1_Run(request, controls_, view, [this] { return stop_.load(); });
  }

  // A whole run from source into run, never stopped.
  void RunUnstopped(const std::string& source, const std::string& run, RecordingView& view) {
    scanner::Thread1_Run(ScanRequest{FolderItem(run), FolderItem(source), QSize(535, 515)}, controls_, view,
                         [] { return false; });
  }

  tmtest::TempFolder tmp_;
  std::string source_, run_;
  ScanControls controls_;
  std::atomic<bool> stop_{false};
};

TEST_F(ScanRunTest, CopiesEveryMatchIntoItsLabelFolderAndLogsIt) {
  const std::vector<Match> matches = AddMixedFolder();
  ASSERT_EQ(matches[0].label, "facebook");
  ASSERT_EQ(matches[2].label, "youtube_thumbnail");
  // The sources keep old dates so that a copy carrying the time of copying would show.
  for (const Match& m : matches) {
    const timespec times[2] = {{1000000000, 0}, {1300000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (source_ + "/" + m.name).c_str(), times, 0), 0);
  }
  RecordingView view;
  Run(view);

  // The run meets the entries in the folder's order and numbers its matches on one counter.
  const std::vector<std::string> order = FolderOrder(source_);
  const int n = static_cast<int>(order.size());
  ASSERT_EQ(n, 9);
  std::map<std::string, std::string> copy_of;  // source name -> copy path relative to the run folder
  int number = 0;
  for (const std::string& name : order) {
    for (const Match& m : matches) {
      if (m.name != name) continue;
      ++number;
      const std::string ext = name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.') + 1);
      char digits[16];
      std::snprintf(digits, sizeof digits, "%03d", number);
      // A source without an extension gives a copy without a final point, which Windows would drop.
      copy_of[name] = m.label + "/" + m.label + " - " + digits + (ext.empty() ? "" : "." + ext);
    }
  }
  EXPECT_NE(std::isdigit(static_cast<unsigned char>(copy_of["gg"].back())), 0)
      << "no extension: the name ends in its number, not a point";
  EXPECT_NE(copy_of["tw.JPEG"].find(".JPEG"), std::string::npos) << "the extension keeps its letter case";

  // The run folder holds the log and one folder per matched label, nothing else.
  std::vector<std::string> top = FolderOrder(run_);
  std::sort(top.begin(), top.end());
  EXPECT_THAT(top, ElementsAre("Log.txt", "facebook", "google", "twitter", "youtube_thumbnail"));
  for (const auto& [name, copy] : copy_of) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(tmtest::ReadFile(run_ + "/" + copy), tmtest::ReadFile(source_ + "/" + name));
    struct stat st {};
    ASSERT_EQ(::stat((run_ + "/" + copy).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  }

  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(log.size(), 4u + 8u * 4u + 2u);
  EXPECT_EQ(log[2], FolderItem::UserHome().Name());
  EXPECT_EQ(log[3], "Preparing to process 9 items.");
  std::size_t line = 4;
  for (const std::string& name : order) {
    if (!copy_of.count(name)) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(log[line], name);
    EXPECT_EQ(log[line + 1], "Source - " + source_ + "/" + name);
    EXPECT_EQ(log[line + 2], "Destination - " + run_ + "/" + copy_of[name]);
    EXPECT_THAT(log[line + 3], StartsWith("Created"));
    EXPECT_THAT(log[line + 4], testing::MatchesRegex("MD5 - [0-9A-F]{32}"));
    EXPECT_THAT(log[line + 5], testing::MatchesRegex("SHA1 - [0-9A-F]{40}"));
    EXPECT_THAT(log[line + 6], testing::MatchesRegex("SHA256 - [0-9A-F]{64}"));
    EXPECT_EQ(log[line + 7], "");
    line += 8;
  }
  EXPECT_THAT(log[line], StartsWith("Start - "));
  EXPECT_THAT(log[line + 1], StartsWith("Completed - "));

  // Display: one status and one progress per pass, the count after each copy, then idle.
  ASSERT_EQ(view.status.size(), 9u);
  EXPECT_EQ(view.status.front(), "Processing 1 of 9");
  EXPECT_EQ(view.status.back(), "Processing 9 of 9");
  std::vector<int> expected_progress;
  for (int i = 0; i < n; ++i) expected_progress.push_back(i * 100 / n);
  EXPECT_EQ(view.progress, expected_progress);
  EXPECT_THAT(view.count, ElementsAre("1 of 9 Items Selected", "2 of 9 Items Selected", "3 of 9 Items Selected",
                                      "4 of 9 Items Selected"));
  EXPECT_EQ(view.idle, 1);
  EXPECT_THAT(view.opened, ElementsAre(run_));
  for (const QImage& preview : view.previews) EXPECT_EQ(preview.size(), QSize(535, 515));
}

TEST_F(ScanRunTest, EmptyFolderGivesHeaderAndFooterOnly) {
  RecordingView view;
  Run(view);
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[3], "Preparing to process 0 items.");
  EXPECT_THAT(log[4], StartsWith("Start - "));
  EXPECT_TRUE(view.status.empty());
  EXPECT_EQ(view.idle, 1);
}

TEST_F(ScanRunTest, UntickedSitesAreNotMatched) {
  AddMixedFolder();
  controls_.SetTicked(0, false);  // facebook
  controls_.SetTicked(6, false);  // youtube
  RecordingView view;
  Run(view);
  std::vector<std::string> top = FolderOrder(run_);
  std::sort(top.begin(), top.end());
  EXPECT_THAT(top, ElementsAre("Log.txt", "google", "twitter"));
  EXPECT_EQ(tmtest::ReadLines(run_ + "/Log.txt").size(), 4u + 8u * 2u + 2u);
}

// A stopped run says so before its footer: its log alone must tell it from a run that examined
// every entry and found no more matches.
TEST_F(ScanRunTest, StopEndsTheRunAtTheNextPassAndSaysSoBeforeItsFooter) {
  for (int i = 0; i < 6; ++i) AddFile("fb" + std::to_string(i) + ".png", EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb));
  RecordingView view;
  view.on_status = [&](const std::string& text) {
    if (text == "Processing 3 of 6") stop_.store(true);
  };
  Run(view);
  // Pass 3 finishes (its copy and record included); pass 4 sets its progress and stops.
  EXPECT_EQ(view.status.back(), "Processing 3 of 6");
  EXPECT_EQ(view.progress.size(), 4u);
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(log.size(), 4u + 8u * 3u + 3u);
  EXPECT_EQ(log[log.size() - 3], "Ended early - stopped by the user after 3 of 6 items");
  EXPECT_THAT(log[log.size() - 2], StartsWith("Start - "));
  EXPECT_THAT(log.back(), StartsWith("Completed - "));
  EXPECT_EQ(view.idle, 1);
  EXPECT_TRUE(view.told.empty()) << "whoever stopped the run needs no message";
}

// The decoders ask the stop signal between rows: a Stop that has waited out its grace while a
// picture is decoded ends the run at once, and the picture it cut short is neither classified nor
// copied, nor counted as examined. (Within the grace the pass finishes, copy and record included.)
// The last entry has no next pass at whose top the stop would be seen, so it is the case that
// matters most: one entry alone, and the last of several.
TEST_F(ScanRunTest, StopDuringADecodeEndsTheRunWithoutClassifyingThatPictureAndSaysSo) {
  const std::string png = EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb);
  const std::string jpeg = tmtest::ExactJpeg(tmtest::PictureForRule(0, 1));
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;  // the one cut short is the last met
    int cut_at_pass;
    const char* stopped_by;  // empty: by the user
  } cases[] = {
      {"the first of two, png", {{"a.png", png}, {"other.png", png}}, 1, ""},
      {"the only one, png", {{"a.png", png}}, 1, ""},
      {"the only one, jpeg, by a signal", {{"b.jpeg", jpeg}}, 1, "the signal SIGTERM"},
      {"the last of three, jpeg", {{"a.png", png}, {"b.png", png}, {"c.jpeg", jpeg}}, 3, ""},
      {"the last of three, png, by a signal", {{"a.png", png}, {"b.png", png}, {"c.png", png}}, 3,
       "the signal SIGINT"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = tmp_ / ("source-" + std::to_string(n));
    const std::string run = tmp_ / ("run-" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    for (const auto& [name, bytes] : c.entries) WriteFileAt(folder + "/" + name, bytes);
    const int count = static_cast<int>(c.entries.size());
    // The stop comes once the pass is under way: after its top has asked, so the decoder sees it.
    std::atomic<bool> stop{false};
    RecordingView view;
    view.on_status = [&](const std::string& text) {
      if (text == "Processing " + std::to_string(c.cut_at_pass) + " of " + std::to_string(count)) stop.store(true);
    };
    ScanRequest request{FolderItem(run), FolderItem(folder), QSize(535, 515)};
    request.stop_grace = std::chrono::milliseconds(0);
    if (*c.stopped_by != 0) request.stopped_by = [&c] { return std::string(c.stopped_by); };
    scanner::Thread1_Run(request, controls_, view, [&] { return stop.load(); });
    EXPECT_EQ(static_cast<int>(view.status.size()), c.cut_at_pass) << "the run ends at the pass it cut short";
    EXPECT_EQ(static_cast<int>(RecordedNames(run).size()), c.cut_at_pass - 1) << "only whole passes copy";
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    ASSERT_GE(log.size(), 3u);
    const std::string by = *c.stopped_by != 0 ? c.stopped_by : "the user";
    EXPECT_EQ(log[log.size() - 3], "Ended early - stopped by " + by + " after " + std::to_string(c.cut_at_pass - 1) +
                                       " of " + std::to_string(count) + " items");
    EXPECT_THAT(log.back(), StartsWith("Completed - "));
    EXPECT_TRUE(view.told.empty()) << "a Stop is not an early end";
  }
}

// A Stop that comes while the last entry is copied cannot cut that copy short, but the run was
// still stopped: the log says so, counting the last entry, which was examined whole.
TEST_F(ScanRunTest, StopDuringTheLastPassThatCutsNothingShortIsStillSaid) {
  AddFile("only.png", EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb));
  RecordingView view;
  view.on_status = [&](const std::string& text) {
    if (text == "Processing 1 of 1") stop_.store(true);
  };
  Run(view);  // the default grace lets the small picture finish its pass
  ASSERT_EQ(RecordedNames(run_).size(), 1u);
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Ended early - stopped by the user after 1 of 1 items");
}

TEST_F(ScanRunTest, StopBeforeTheFirstPassStillWritesHeaderAndFooter) {
  for (int i = 0; i < 3; ++i) AddFile("x" + std::to_string(i), "junk");
  stop_.store(true);
  RecordingView view;
  ScanRequest request{FolderItem(run_), FolderItem(source_), QSize(535, 515)};
  request.stopped_by = [] { return std::string("the signal SIGTERM"); };
  scanner::Thread1_Run(request, controls_, view, [this] { return stop_.load(); });
  EXPECT_TRUE(view.status.empty());
  EXPECT_EQ(view.progress, std::vector<int>{0});
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[4], "Ended early - stopped by the signal SIGTERM after 0 of 3 items");
  EXPECT_EQ(view.idle, 1);
}

TEST_F(ScanRunTest, MissingOrUnreadableSourceEndsEarlyWithAReasonAndFooter) {
  const struct {
    const char* what;
    std::string source;
    const char* reason;
  } cases[] = {
      {"missing", tmp_ / "nowhere", "No such file or directory"},
      {"a file, not a folder", tmp_.WriteFile("plainfile", "x"), "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = tmp_ / (std::string("run-") + c.what);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    RecordingView view;
    RunUnstopped(c.source, run, view);
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[3], "Preparing to process 0 items.");
    EXPECT_THAT(log[4], StartsWith("Ended early - "));
    EXPECT_THAT(log[4], HasSubstr(c.reason));
    EXPECT_THAT(log[5], StartsWith("Start - "));
    EXPECT_THAT(log[6], StartsWith("Completed - "));
    EXPECT_EQ(view.idle, 1);
  }
}

TEST_F(ScanRunTest, DestinationThatVanishesEndsTheRunWithoutHanging) {
  for (int i = 0; i < 4; ++i) AddFile("fb" + std::to_string(i) + ".png", EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb));
  RecordingView view;
  view.on_status = [&](const std::string& text) {
    if (text == "Processing 2 of 4") std::filesystem::remove_all(run_);
  };
  Run(view);
  EXPECT_EQ(view.status.back(), "Processing 2 of 4") << "the run ends at the first copy that has nowhere to go";
  EXPECT_EQ(view.idle, 1);
  EXPECT_FALSE(FolderItem(run_).Exists());
}

// The destination stops taking copies once the run is under way: the run says why it ended, and its
// log, opened before, still gets its footer. Root mounts a read-only file system over the label
// folder; any other user, for whom no mount is allowed, finds the run folder itself made read-only
// as the first entry is processed.
TEST_F(ScanRunTest, ReadOnlyDestinationEndsTheRunWithAReasonAndFooter) {
  for (int i = 0; i < 4; ++i) AddFile("fb" + std::to_string(i) + ".png", EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb));
  const std::string label = run_ + "/facebook";
  bool mounted = false;
  RecordingView view;
  if (::geteuid() == 0) {
    ASSERT_EQ(::mkdir(label.c_str(), 0755), 0);
    mounted = ::mount("tmpfs", label.c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
    if (!mounted) GTEST_SKIP() << "running as root without the right to mount; a read-only folder cannot be made";
  } else {
    view.on_status = [this](const std::string&) { ::chmod(run_.c_str(), 0555); };
  }
  Run(view);
  if (mounted) ::umount(label.c_str());
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(log.size(), 4u + 8u + 1u + 2u);
  EXPECT_THAT(log[4 + 4], HasSubstr("Copy failed"));
  EXPECT_THAT(log[12], StartsWith("Ended early - the destination can no longer be written"));
  EXPECT_THAT(log[13], StartsWith("Start - "));
  EXPECT_EQ(view.status.size(), 1u);
  EXPECT_EQ(view.idle, 1);
}

// Every entry the scan could not examine says so in one line; links say where they lead.
TEST_F(ScanRunTest, HostileEntriesAreLoggedAsNotReadOrCopiedSafely) {
  using namespace tmtest;
  const std::string png = EncodePng(PictureForRule(0, 1), PngForm::kRgb);
  ASSERT_EQ(::mkfifo((source_ + "/fifo.png").c_str(), 0644), 0);
  ASSERT_EQ(::symlink((source_ + "/loop").c_str(), (source_ + "/loop").c_str()), 0);
  ASSERT_EQ(::symlink((tmp_ / "nowhere.png").c_str(), (source_ + "/dangling.png").c_str()), 0);
  const std::string elsewhere = tmp_.WriteFile("elsewhere.png", png);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (source_ + "/link.png").c_str()), 0);
  AddFile("locked.png", png);
  ASSERT_EQ(::chmod((source_ + "/locked.png").c_str(), 0), 0);
  AddFile("new\nline.png", png);
  AddFile("caf\xE9.png", png);
  AddFile("png named.jpeg", png);
  AddFile("notes.txt", "read, but not a picture: no line\n");
  // A few bytes whose top rows match a site, of a picture far too costly to decode whole.
  std::vector<std::uint32_t> facebook(42, 0x3B5998);
  facebook.push_back(0xFFFFFF);
  AddFile("tall.bmp", CraftRleBmp(1, 33000000, facebook));
  ASSERT_EQ(::mkdir((source_ + "/sub").c_str(), 0755), 0);
  RecordingView view;
  Run(view);

  const bool root = ::geteuid() == 0;  // root reads the locked file as well
  std::map<std::string, std::string> not_read = {
      {"fifo.png", "not a regular file"},
      {"loop", "Too many levels of symbolic links"},
      {"dangling.png", "No such file or directory"},
      {"tall.bmp", "the picture is too large to examine (1 x 33000000, bmp, 377.7 MiB to decode, more than the 256.0 MiB "
                   "allowed)"},
  };
  if (!root) not_read["locked.png"] = "Permission denied";
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  std::map<std::string, std::string> logged;
  for (const std::string& line : log) {
    if (line.rfind("Not read - ", 0) != 0) continue;
    const std::string rest = line.substr(std::string("Not read - ").size());
    const std::size_t colon = rest.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    EXPECT_EQ(rest.substr(0, source_.size() + 1), source_ + "/") << line;
    logged[rest.substr(source_.size() + 1, colon - source_.size() - 1)] = rest.substr(colon + 2);
  }
  EXPECT_EQ(logged, not_read);

  const std::vector<std::string> recorded = RecordedNames(run_);
  // A name that is not UTF-8 keeps the log UTF-8: its stray byte is written escaped.
  std::multiset<std::string> expected = {"link.png", "new\\nline.png", "caf\\xe9.png", "png named.jpeg"};
  if (root) expected.insert("locked.png");
  EXPECT_EQ(std::multiset<std::string>(recorded.begin(), recorded.end()), expected);
  EXPECT_EQ(log.size(), 4u + 8u * expected.size() + not_read.size() + 2u);
  const std::string all = tmtest::ReadFile(run_ + "/Log.txt");
  EXPECT_NE(all.find("Source - " + source_ + "/link.png -> " + elsewhere + "\n"), std::string::npos)
      << "a link names what it leads to";
  EXPECT_EQ(tmtest::ReadFile(run_ + "/facebook/facebook - 00" +
                             std::to_string(std::find(recorded.begin(), recorded.end(), "link.png") - recorded.begin() + 1) +
                             ".png"),
            png);
  EXPECT_EQ(view.idle, 1);
  EXPECT_TRUE(view.told.empty()) << "entries that cannot be read do not end the run";
}

// A source whose storage fails (an I/O error) at its first read or part of the way through its
// rows was not examined, and says so; the scan goes on.
TEST_F(ScanRunTest, AnIoErrorWhileReadingAnEntryGivesANotReadLine) {
  using namespace tmtest;
  // Rows of noise, so that the rows the rules reach lie beyond the first block the decoder reads.
  RgbPicture noisy = PatternPicture(1000, 300);
  std::mt19937 random(17);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 1000; ++x) noisy.at(x, y) = random() & 0xFFFFFF;
  const std::string bytes = EncodePng(noisy, PngForm::kRgb);
  ASSERT_GT(bytes.size(), 3u * 64 * 1024);
  // 0: the entry's first read fails; 1: the first read succeeds and the decoder's first one fails.
  for (const int after : {0, 1, 2}) {
    SCOPED_TRACE("reads that succeed first: " + std::to_string(after));
    const std::string folder = tmp_ / ("source-" + std::to_string(after));
    const std::string run = tmp_ / ("run-" + std::to_string(after));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    WriteFileAt(folder + "/failing.png", bytes);
    WriteFileAt(folder + "/fb.png", EncodePng(PictureForRule(0, 1), PngForm::kRgb));
    FaultyDisk disk(folder + "/failing.png");
    disk.FailCall(FaultyDisk::Call::kRead, EIO, after);
    RecordingView view;
    RunUnstopped(folder, run, view);
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Not read - " + folder + "/failing.png: Input/output error"), 1);
    EXPECT_EQ(RecordedNames(run), std::vector<std::string>{"fb.png"});
    EXPECT_THAT(log.back(), StartsWith("Completed - "));
  }
}

// Matching pictures of different lengths: trailing bytes after a PNG's end are kept by the copy but
// never read by the decoder, so each copy spans several of the sizes tried below.
void AddMatchesOfSeveralLengths(const tmtest::TempFolder& tmp, int count) {
  const std::string png = EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb);
  for (int i = 0; i < count; ++i)
    tmp.WriteFile("source/fb" + std::to_string(i) + ".png", png + std::string(500 + 700 * i, static_cast<char>('a' + i)));
}

// Whatever byte the destination fills at, the run folder stays true, the log ends whole with its
// footer, and a run that ended early tells the user why.
TEST_F(ScanRunTest, ADestinationThatFillsAtAnyByteLeavesARunFolderThatIsTrue) {
  constexpr int kMatches = 5;
  AddMatchesOfSeveralLengths(tmp_, kMatches);
  std::uint64_t healthy_bytes = 0;
  {
    RecordingView view;
    Run(view);
    ASSERT_EQ(AuditRunFolder(run_).recorded_copies, kMatches);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run_))
      if (entry.is_regular_file()) healthy_bytes += entry.file_size();
  }
  const std::uint64_t most = healthy_bytes + 4096 * 2;
  int ended_early = 0, refused = 0;
  for (std::uint64_t room = 0; room < most; room += 41) {
    SCOPED_TRACE("bytes left on the destination: " + std::to_string(room));
    const std::string run = tmp_ / ("run-" + std::to_string(room));
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    tmtest::FaultyDisk disk(run);
    disk.SetBytesLeft(room);
    RecordingView view;
    RunUnstopped(source_, run, view);
    const RunFolderAudit audit = AuditRunFolder(run);
    EXPECT_EQ(view.idle, 1);
    if (!audit.has_log) {
      ++refused;
      ASSERT_EQ(view.told.size(), 1u);
      EXPECT_THAT(view.told[0], HasSubstr("the run log cannot be created"));
      EXPECT_THAT(view.told[0], HasSubstr("No space left on device"));
      continue;
    }
    EXPECT_TRUE(audit.footer) << "the ending was lost";
    if (audit.ended_early) {
      ++ended_early;
      ASSERT_EQ(view.told.size(), 1u);
      EXPECT_THAT(view.told[0], HasSubstr("No space left on device"));
    } else {
      EXPECT_EQ(audit.recorded_copies, kMatches);
      EXPECT_TRUE(view.told.empty());
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(ended_early, 100) << "the sizes tried should mostly fall inside the run";
}

// A destination that fails in other ways: the run folder stays true, and the user hears why even
// when the log itself cannot say it.
TEST_F(ScanRunTest, WritesOrFlushesThatFailLeaveATrueRunFolderAndTellTheUser) {
  using Call = tmtest::FaultyDisk::Call;
  const struct {
    const char* what;
    const char* faulty;  // the part of the run folder that fails
    Call call;
    int err;
    int after;
    int recorded;  // copies left with their records
    bool footer;
    const char* told;
  } cases[] = {
      // Header, "Preparing", the first record; the second record fails, and its copy goes.
      {"the log's writes fail after its first record", "Log.txt", Call::kWrite, EIO, 3, 1, false,
       "Input/output error"},
      // Two copies and their records, then the third copy fails: the destination turned read-only.
      {"the destination turns read-only after two copies", "", Call::kWrite, EROFS, 6, 2, false,
       "Read-only file system"},
      // Every line was written: the log may well be whole, and the message must not say otherwise.
      {"the log cannot be flushed at the end", "Log.txt", Call::kSync, EIO, 0, 3, true,
       "holds every line, but whether it is whole on the disk cannot be known"},
  };
  AddMatchesOfSeveralLengths(tmp_, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = tmp_ / (std::string("run-") + c.what);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    tmtest::FaultyDisk disk(run + "/" + c.faulty);
    disk.FailCall(c.call, c.err, c.after);
    RecordingView view;
    RunUnstopped(source_, run, view);
    const RunFolderAudit audit = AuditRunFolder(run);
    EXPECT_EQ(audit.recorded_copies, c.recorded);
    EXPECT_EQ(audit.footer, c.footer);
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_THAT(view.told[0], HasSubstr(c.told));
    EXPECT_EQ(view.idle, 1);
  }
}

// A live cache changes while it is scanned: whatever changes between passes, every entry is examined
// exactly once while it exists, and entries added meanwhile are examined too.
TEST_F(ScanRunTest, AFolderThatChangesMidRunHasEveryEntryExaminedExactlyOnce) {
  const std::string png = EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb);
  struct Change {
    const char* what;
    // Given the folder's order and the names examined so far (the current one last), changes the
    // folder and gives the names that must end up examined exactly once.
    std::function<std::set<std::string>(const std::string& folder, const std::vector<std::string>& order,
                                        std::size_t current)>
        apply;
  };
  auto all_but = [](const std::vector<std::string>& order, const std::set<std::string>& gone) {
    std::set<std::string> names(order.begin(), order.end());
    for (const std::string& g : gone) names.erase(g);
    return names;
  };
  const Change changes[] = {
      {"entries behind the current one are removed",
       [&](const std::string& folder, const std::vector<std::string>& order, std::size_t current) {
         for (std::size_t i = 0; i < current; ++i) std::filesystem::remove(folder + "/" + order[i]);
         return std::set<std::string>(order.begin(), order.end());  // all were examined before they went
       }},
      {"entries ahead of the current one are removed",
       [&](const std::string& folder, const std::vector<std::string>& order, std::size_t current) {
         const std::set<std::string> gone = {order[current + 1], order[current + 3]};
         for (const std::string& g : gone) std::filesystem::remove(folder + "/" + g);
         return all_but(order, gone);
       }},
      {"entries are added",
       [&](const std::string& folder, const std::vector<std::string>& order, std::size_t) {
         std::set<std::string> names(order.begin(), order.end());
         for (int i = 0; i < 5; ++i) {
           const std::string name = "added" + std::to_string(i) + ".png";
           WriteFileAt(folder + "/" + name, png);
           names.insert(name);
         }
         return names;
       }},
      {"an entry ahead is renamed",
       [&](const std::string& folder, const std::vector<std::string>& order, std::size_t current) {
         std::filesystem::rename(folder + "/" + order[current + 2], folder + "/renamed.png");
         std::set<std::string> names = all_but(order, {order[current + 2]});
         names.insert("renamed.png");
         return names;
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::string folder = tmp_ / (std::string("source-") + change.what);
    const std::string run = tmp_ / (std::string("run-") + change.what);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    for (int i = 0; i < 10; ++i) WriteFileAt(folder + "/fb" + std::to_string(i) + ".png", png);
    const std::vector<std::string> order = FolderOrder(folder);
    std::set<std::string> expected;
    RecordingView view;
    view.on_status = [&](const std::string& text) {
      if (text == "Processing 4 of 10") expected = change.apply(folder, order, 3);
    };
    RunUnstopped(folder, run, view);
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> recorded = RecordedNames(run);
    const std::multiset<std::string> examined(recorded.begin(), recorded.end());
    EXPECT_EQ(examined, std::multiset<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(view.status.size(), expected.size()) << "one pass per entry examined";
    EXPECT_THAT(tmtest::ReadLines(run + "/Log.txt").back(), StartsWith("Completed - "));
    EXPECT_TRUE(view.told.empty());
  }
}

// Failures that touch one copy only: a copy that cannot be flushed is a failed copy and goes; a copy
// whose dates cannot be set keeps its bytes and digests, and its record is followed by a line that
// says so, naming the copy (the diagnostic log hears of it too). Neither ends the run.
TEST_F(ScanRunTest, ACopyThatCannotBeFlushedFailsAndOneThatCannotBeDatedIsKept) {
  using Call = tmtest::FaultyDisk::Call;
  AddMatchesOfSeveralLengths(tmp_, 2);
  const struct {
    const char* what;
    Call call;
    int recorded;
    std::size_t failed_records;
    std::size_t diagnostics;
  } cases[] = {
      {"flushes fail", Call::kSync, 0, 2, 0},
      {"dates cannot be set", Call::kSetDates, 2, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = tmp_ / (std::string("run-") + c.what);
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((run + "/facebook").c_str(), 0755), 0);
    tmtest::FaultyDisk disk(run + "/facebook");
    disk.FailCall(c.call, c.call == Call::kSync ? EIO : EPERM);
    RecordingView view;
    RunUnstopped(source_, run, view);
    const RunFolderAudit audit = AuditRunFolder(run);
    EXPECT_EQ(audit.recorded_copies, c.recorded);
    EXPECT_TRUE(audit.footer);
    EXPECT_FALSE(audit.ended_early);
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l == "Copy failed - the copy could not be made or completed"; }),
              static_cast<std::ptrdiff_t>(c.failed_records));
    EXPECT_EQ(view.diagnostics.size(), c.diagnostics);
    for (const std::string& line : view.diagnostics) EXPECT_THAT(line, HasSubstr("Operation not permitted"));
    EXPECT_TRUE(view.told.empty());
    int dates_lines = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].rfind("Dates not kept - ", 0) != 0) continue;
      ++dates_lines;
      ASSERT_GE(i, 8u);
      EXPECT_EQ(log[i - 1], "") << "right after the record's last line";
      const std::string copy = log[i - 6].substr(std::string("Destination - ").size());
      EXPECT_EQ(log[i], "Dates not kept - " + copy + ": cannot set the dates of " + copy +
                            ": Operation not permitted");
    }
    EXPECT_EQ(dates_lines, c.call == Call::kSetDates ? 2 : 0);
  }
}

// Sees every disk call under a folder, in order; acts at the nth call of a kind on one path, and
// fails the calls that a predicate picks.
class CallRecorder : public platform::io_faults::Hook {
 public:
  using Call = platform::io_faults::Call;
  // Calls it lets through still meet the disk that was in place before it.
  explicit CallRecorder(std::string folder) : folder_(std::move(folder)), replaced_(platform::io_faults::Install(this)) {}
  ~CallRecorder() override { platform::io_faults::Install(replaced_); }

  int Before(Call call, const std::string& path, std::size_t& length) override {
    if (path.rfind(folder_, 0) != 0) return replaced_ != nullptr ? replaced_->Before(call, path, length) : 0;
    std::lock_guard lock(mutex_);
    calls.emplace_back(call, path);
    const int seen = ++seen_[{call, path}];
    if (act_at && call == act_at->call && path == act_at->path && seen == act_at->nth) act_at->action();
    if (const int err = fail ? fail(call, path) : 0; err != 0) return err;
    return replaced_ != nullptr ? replaced_->Before(call, path, length) : 0;
  }
  // The position of the first call of this kind on path at or after from; calls.size() when none.
  std::size_t Find(Call call, const std::string& path, std::size_t from = 0) const {
    for (std::size_t i = from; i < calls.size(); ++i)
      if (calls[i].first == call && calls[i].second == path) return i;
    return calls.size();
  }

  struct Act {
    Call call;
    std::string path;
    int nth;
    std::function<void()> action;
  };
  std::optional<Act> act_at;
  std::function<int(Call, const std::string&)> fail;
  std::vector<std::pair<Call, std::string>> calls;

 private:
  std::string folder_;
  platform::io_faults::Hook* replaced_;
  std::mutex mutex_;
  std::map<std::pair<Call, std::string>, int> seen_;
};

// A file written to in place after it was examined is not copied: no byte of it lands under the
// label, and its record has neither digests nor a creation date.
TEST_F(ScanRunTest, AnEntryChangedAfterItWasExaminedIsNotCopied) {
  const std::string entry = AddFile("fb.png", EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb));
  // The entry's trial read, then the first read of the open picture: the change comes while the
  // picture holds the file that it examines, before the copy reads it.
  CallRecorder recorder(source_);
  bool changed = false;
  recorder.act_at = CallRecorder::Act{CallRecorder::Call::kRead, entry, 2, [&] {
                                        std::ofstream(entry, std::ios::binary | std::ios::app) << "more";
                                        changed = true;
                                      }};
  RecordingView view;
  Run(view);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(FolderItem(run_ + "/facebook/facebook - 001.png").Exists());
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  ASSERT_EQ(RecordedNames(run_), std::vector<std::string>{"fb.png"});
  const auto record = std::find(log.begin(), log.end(), "Source - " + entry);
  ASSERT_NE(record, log.end());
  EXPECT_EQ(record[2], "Created") << "no date of a file that was not examined";
  EXPECT_THAT(record[3], HasSubstr("the source changed after it was examined"));
  EXPECT_THAT(record[5], StartsWith("Copy failed"));
  EXPECT_TRUE(view.told.empty()) << "one entry's change does not end the run";
}

// Whatever the entry's name or its folder's name lead to after the entry was first looked at, the
// file decoded, copied and digested is the one that was opened then: a link re-pointed, a file
// renamed over the entry, or the source folder swapped for another and back. The swap comes at the
// entry's trial read, at the decoder's first read, or at the copy's read (the entry's last).
TEST_F(ScanRunTest, TheFileOpenedFirstIsTheOneDecodedAndCopiedWhateverItsNamesLeadTo) {
  using tmtest::PngForm;
  const std::string examined = EncodePng(tmtest::PictureForRule(0, 1), PngForm::kRgb);
  // Another match, so that reading it anywhere would give a record of the wrong bytes.
  const std::string other = examined + "other bytes";
  const auto put = [](const std::string& path, const std::string& bytes) {
    WriteFileAt(path + ".new", bytes);
    std::filesystem::rename(path + ".new", path);
  };
  struct Case {
    const char* what;
    const char* entry;  // its name in the source folder
    // Makes the names lead elsewhere; the second step, when there is one, comes at the next read.
    std::function<void(const std::string& source, const std::string& entry)> swap, swap_back;
  };
  const Case cases[] = {
      {"a link re-pointed", "link.png",
       [&](const std::string& source, const std::string& entry) {
         const std::string elsewhere = source + "-elsewhere.png";  // beside the source folder
         WriteFileAt(elsewhere, other);
         ASSERT_EQ(::symlink(elsewhere.c_str(), (entry + ".link").c_str()), 0);
         std::filesystem::rename(entry + ".link", entry);
       },
       nullptr},
      {"a file renamed over the entry", "fb.png", [&](const std::string&, const std::string& entry) { put(entry, other); },
       nullptr},
      {"the folder swapped away and back", "fb.png",
       [&](const std::string& source, const std::string&) {
         std::filesystem::rename(source, source + ".away");
         std::filesystem::rename(source + ".twin", source);
       },
       [&](const std::string& source, const std::string&) {
         std::filesystem::rename(source, source + ".twin");
         std::filesystem::rename(source + ".away", source);
       }},
  };
  const std::pair<const char*, int> steps[] = {{"the trial read", 1}, {"the decoder's first read", 2}, {"the copy's read", 0}};
  int n = 0;
  for (const Case& c : cases) {
    for (const auto& [step, nth] : steps) {
      SCOPED_TRACE(std::string(c.what) + " at " + step);
      const std::string dir = tmp_ / ("case-" + std::to_string(n++));
      const std::string source = dir + "/source", run = dir + "/run", entry = source + "/" + c.entry;
      for (const std::string& folder : {dir, source, run, source + ".twin"}) ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      WriteFileAt(source + ".twin/" + c.entry, other);
      std::string target = entry;
      if (std::string(c.entry) == "link.png") {
        target = dir + "/examined.png";
        ASSERT_EQ(::symlink(target.c_str(), entry.c_str()), 0);
      }
      WriteFileAt(target, examined);
      // The copy's read is the entry's last: a run left alone tells how many reads come before it.
      int reads = nth;
      if (reads == 0) {
        CallRecorder count(dir);
        ASSERT_EQ(::mkdir((dir + "/run-counted").c_str(), 0755), 0);
        RecordingView view;
        RunUnstopped(source, dir + "/run-counted", view);
        reads = static_cast<int>(std::count(count.calls.begin(), count.calls.end(),
                                            std::pair{CallRecorder::Call::kRead, entry}));
        ASSERT_GE(reads, 3);
        std::filesystem::remove_all(dir + "/run-counted");
      }
      CallRecorder recorder(dir);
      bool swapped = false, swapped_back = false;
      int seen = 0;
      recorder.fail = [&](CallRecorder::Call call, const std::string& path) {
        if (call != CallRecorder::Call::kRead || path != entry) return 0;
        if (++seen == reads) {
          c.swap(source, entry);
          swapped = true;
        } else if (seen == reads + 1 && c.swap_back) {
          c.swap_back(source, entry);
          swapped_back = true;
        }
        return 0;
      };
      RecordingView view;
      RunUnstopped(source, run, view);
      ASSERT_TRUE(swapped);
      // A folder still swapped when the run looks at its path again ends the run, after the record.
      const bool still_swapped = c.swap_back && !swapped_back;
      if (still_swapped) c.swap_back(source, entry);
      const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
      ASSERT_EQ(RecordedNames(run), std::vector<std::string>{c.entry});
      const std::string source_line = "Source - " + entry + (target != entry ? " -> " + target : "");
      const auto record = std::find(log.begin(), log.end(), source_line);
      ASSERT_NE(record, log.end()) << "the record names the file that was opened";
      EXPECT_EQ(record[5], "SHA256 - " + Sha256Hex(examined));
      EXPECT_EQ(tmtest::ReadFile(run + "/facebook/facebook - 001.png"), examined);
      EXPECT_THAT(log.back(), StartsWith("Completed - "));
      EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("Ended early", 0) == 0; }),
                still_swapped ? 1 : 0);
    }
  }
}

// Every name a record relies on reaches the disk before the record does: the run folder's entry in
// the destination, a label folder's entry made by a copy that then failed, and the removal of a copy
// that could not be kept.
TEST_F(ScanRunTest, NamesAreOnTheDiskBeforeARecordReliesOnThem) {
  using Call = CallRecorder::Call;
  AddMatchesOfSeveralLengths(tmp_, 2);
  // The first copy fails while its bytes are written, under the name they are written under.
  const std::string first_copy =
      gKestraneGlobals1::CopyInProgress(FolderItem(run_ + "/facebook/facebook - 001.png")).AbsolutePath();
  CallRecorder recorder(tmp_.path());
  recorder.fail = [&](Call call, const std::string& path) {
    return call == Call::kWrite && path == first_copy && recorder.Find(Call::kWrite, first_copy) + 1 == recorder.calls.size() ? EIO : 0;
  };
  RecordingView view;
  Run(view);
  const auto& calls = recorder.calls;
  const std::string log = run_ + "/Log.txt";
  EXPECT_LT(recorder.Find(Call::kSync, tmp_.path()), recorder.Find(Call::kWrite, first_copy))
      << "the destination is flushed before anything is copied into the run folder";
  const std::size_t removed = recorder.Find(Call::kRemove, first_copy);
  ASSERT_LT(removed, calls.size());
  EXPECT_LT(recorder.Find(Call::kSync, run_ + "/facebook", removed), recorder.Find(Call::kWrite, log, removed))
      << "the failed copy's removal is flushed before its record";
  // The second copy's record is the log's first write after that copy.
  const std::size_t second_copy_written = recorder.Find(
      Call::kWrite, gKestraneGlobals1::CopyInProgress(FolderItem(run_ + "/facebook/facebook - 002.png")).AbsolutePath());
  const std::size_t record = recorder.Find(Call::kWrite, log, second_copy_written);
  ASSERT_LT(record, calls.size());
  const std::size_t run_folder_synced = recorder.Find(Call::kSync, run_, second_copy_written);
  EXPECT_LT(run_folder_synced, record) << "the label folder made by the failed copy is on the disk first";
  const std::size_t named = recorder.Find(Call::kRename, run_ + "/facebook/facebook - 002.png", second_copy_written);
  EXPECT_LT(named, record) << "the copy has its own name before its record";
  EXPECT_LT(recorder.Find(Call::kSync, run_ + "/facebook", named), record) << "and that name is on the disk";
  const RunFolderAudit audit = AuditRunFolder(run_);
  EXPECT_EQ(audit.recorded_copies, 1);
  EXPECT_FALSE(audit.ended_early);
}

// A copy that is complete but cannot be kept (its label folder's entry cannot be flushed) is removed;
// when even that fails, its record says that it remains and the run goes on, so the log never claims
// an early end that did not happen.
TEST_F(ScanRunTest, ACopyThatCannotBeKeptOrRemovedHasARecordThatSaysSo) {
  using Call = CallRecorder::Call;
  AddMatchesOfSeveralLengths(tmp_, 2);
  for (const bool removal_fails : {false, true}) {
    SCOPED_TRACE(removal_fails ? "the removal fails" : "the removal succeeds");
    const std::string run = tmp_ / (removal_fails ? "run-kept" : "run-removed");
    ASSERT_EQ(::mkdir(run.c_str(), 0755), 0);
    CallRecorder recorder(run);
    recorder.fail = [&](Call call, const std::string& path) {
      // Until the log is closed: its own flush of the run folder is another matter.
      if (call == Call::kSync && path == run && recorder.Find(Call::kTruncate, run + "/Log.txt") == recorder.calls.size())
        return EIO;
      return call == Call::kRemove && removal_fails ? EPERM : 0;
    };
    RecordingView view;
    RunUnstopped(source_, run, view);
    const std::vector<std::string> log = tmtest::ReadLines(run + "/Log.txt");
    EXPECT_EQ(RecordedNames(run).size(), 2u) << "the run went on to the last entry";
    int remains = 0;
    for (const std::string& line : log) {
      EXPECT_THAT(line, testing::Not(StartsWith("MD5 - ")));
      if (line.rfind("Copy failed - ", 0) == 0 && line.find("the copy remains") != std::string::npos) ++remains;
      EXPECT_THAT(line, testing::Not(StartsWith("Ended early")));
    }
    EXPECT_EQ(remains, removal_fails ? 2 : 0);
    EXPECT_EQ(FolderOrder(run + "/facebook").size(), removal_fails ? 2u : 0u);
    if (!removal_fails) {
      const std::size_t removed = recorder.Find(Call::kRemove, run + "/facebook/facebook - 001.png");
      EXPECT_LT(recorder.Find(Call::kSync, run + "/facebook", removed), recorder.Find(Call::kWrite, run + "/Log.txt", removed))
          << "the removal is flushed before the record says the copy is gone";
    }
    EXPECT_THAT(log.back(), StartsWith("Completed - "));
    EXPECT_TRUE(view.told.empty());
  }
}

// A source folder renamed away with another put in its place ends the run: the other folder's
// entries are never taken for the source's, and the records of what was examined stay.
TEST_F(ScanRunTest, ASourceFolderReplacedMidRunEndsTheRunWithItsRecords) {
  const std::string png = EncodePng(tmtest::PictureForRule(0, 1), tmtest::PngForm::kRgb);
  for (int i = 0; i < 10; ++i) WriteFileAt(source_ + "/fb" + std::to_string(i) + ".png", png);
  const std::vector<std::string> order = FolderOrder(source_);
  // The other folder holds the very names the run is about to examine.
  const std::string other = tmp_ / "other";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  for (std::size_t i = 3; i < order.size(); ++i) WriteFileAt(other + "/" + order[i], png);
  RecordingView view;
  view.on_status = [&](const std::string& text) {
    if (text != "Processing 4 of 10") return;
    std::filesystem::rename(source_, tmp_ / "moved");
    std::filesystem::rename(other, source_);
  };
  Run(view);
  EXPECT_EQ(RecordedNames(run_), std::vector<std::string>(order.begin(), order.begin() + 3));
  const std::vector<std::string> log = tmtest::ReadLines(run_ + "/Log.txt");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Ended early - the source folder " + source_ + " was replaced by another folder during the run"),
            log.end());
  ASSERT_EQ(view.told.size(), 1u);
  EXPECT_THAT(view.told[0], HasSubstr("was replaced by another folder"));
}

TEST(MakePreview, ScalesToTheCanvasHeightAndCentres) {
  QImage wide(400, 200, QImage::Format_RGB32);
  wide.fill(Qt::red);
  const QImage preview = scanner::MakePreview(wide, QSize(535, 515));
  ASSERT_EQ(preview.size(), QSize(535, 515));
  // w = 1030, x = Int32(267.5 - 515) = -247: both sides cut alike, the whole canvas red.
  EXPECT_EQ(preview.pixel(0, 0), QColor(Qt::red).rgb());
  EXPECT_EQ(preview.pixel(534, 514), QColor(Qt::red).rgb());
  QImage tall(100, 400, QImage::Format_RGB32);
  tall.fill(Qt::red);
  const QImage narrow = scanner::MakePreview(tall, QSize(535, 515));
  // w = Int32(100 * 1.2875) = 128, x = Int32(267.5 - 64) = 203.
  EXPECT_NE(narrow.pixel(202, 10), QColor(Qt::red).rgb());
  EXPECT_EQ(narrow.pixel(203, 10), QColor(Qt::red).rgb());
  EXPECT_EQ(narrow.pixel(330, 10), QColor(Qt::red).rgb());
  EXPECT_NE(narrow.pixel(331, 10), QColor(Qt::red).rgb());
}

}  // namespace
