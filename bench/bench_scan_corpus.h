// Preview folders for the scan benchmark: a pool of distinct pictures, hard-linked into folders of any size.
#pragma once
// Header-only: every bench_*.cpp in bench/ becomes a program of its own.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/folder_item.h"
#include "platform/picture.h"
#include "scanner/graphics_module.h"
#include "scanner/site_rules.h"
#include "tests/support/picture_fixtures.h"

namespace benchscan {

// The sizes the previews come in: landscape JPEG pages and tall PNG pages.
inline constexpr int kJpegWidth = 1024, kJpegHeight = 768;
inline constexpr int kPngWidth = 1024, kPngHeight = 2000;
// Every rule reads rows above this one; the page below it is pattern, so matches compress like pages.
inline constexpr int kFirstPatternRow = 80;

enum Kind { kJpegPlain, kJpegMatch, kPngPlain, kPngMatch, kKindCount };

inline bool IsJpeg(Kind kind) {
  return kind == kJpegPlain || kind == kJpegMatch;
}
inline bool IsMatch(Kind kind) {
  return kind == kJpegMatch || kind == kPngMatch;
}

// The scratch folder that Die removes: the corpus and the runs' copies are gigabytes.
inline std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

[[noreturn]] inline void Die(const std::string& what) {
  static std::atomic_flag dying = ATOMIC_FLAG_INIT;
  if (dying.test_and_set()) {  // another thread is already cleaning up and ending the process
    for (;;) ::pause();
  }
  std::fprintf(stderr, "bench_scan: %s\n", what.c_str());
  std::error_code ec;
  if (!ScratchFolder().empty()) std::filesystem::remove_all(ScratchFolder(), ec);
  std::_Exit(1);
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Die("cannot create " + path);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Die("cannot write " + path);
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) Die("cannot close " + path);
}

class AllTicked : public GraphicsModule::SiteSwitches {
 public:
  bool IsTicked(int) const override { return true; }
};

// The label the scan would give the file, opened the way the scan opens it.
inline std::string LabelOf(const std::string& path, bool jpeg) {
  const platform::FolderItem item(path);
  const std::shared_ptr<platform::Picture> picture =
      jpeg ? platform::OpenAsJPEGMBS(item) : item.OpenAsPicture();
  if (!picture) Die("cannot open the generated picture " + path);
  return GraphicsModule::Graphics_ClassifyPicture(AllTicked(), *picture);
}

// Black above the pattern row with exactly one rule's pixels painted, page pattern below it.
inline tmtest::RgbPicture MatchingPage(int width, int height, int block, int rule, std::uint32_t variant) {
  tmtest::RgbPicture page = tmtest::PatternPicture(width, height, variant);
  std::fill(page.pixels.begin(), page.pixels.begin() + static_cast<std::ptrdiff_t>(width) * kFirstPatternRow,
            0u);
  for (const GraphicsModule::PixelTest& test : GraphicsModule::kSiteBlocks[block].rules[rule].tests()) {
    if (test.negated) continue;
    const int x = test.from_centre ? width / 2 - test.x : test.x;
    page.at(x, test.y) = test.colour;
  }
  return page;
}

struct RuleRef {
  int block, rule;
};

inline std::vector<RuleRef> AllRules() {
  std::vector<RuleRef> rules;
  for (int b = 0; b < static_cast<int>(GraphicsModule::kSiteBlocks.size()); ++b)
    for (int r = 0; r < static_cast<int>(GraphicsModule::kSiteBlocks[b].rules.size()); ++r)
      rules.push_back({b, r});
  return rules;
}

// The distinct pictures, per kind. Each one is checked against the classification, so a plain page
// that happens to match, or a match that the encoding blurred, is replaced by the next candidate.
class Pool {
 public:
  Pool(std::string folder, int per_kind) : folder_(std::move(folder)), per_kind_(per_kind) {}

  void Generate() {
    const std::vector<RuleRef> rules = AllRules();
    for (int k = 0; k < kKindCount; ++k) files_[k].assign(static_cast<std::size_t>(per_kind_), std::string());
    std::atomic<int> next{0};
    std::atomic<std::uint64_t> bytes{0};
    const int jobs = kKindCount * per_kind_;
    auto worker = [&] {
      for (int job; (job = next.fetch_add(1)) < jobs;) {
        const Kind kind = static_cast<Kind>(job % kKindCount);
        const int index = job / kKindCount;
        files_[kind][static_cast<std::size_t>(index)] = MakeOne(kind, index, rules, bytes);
      }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    pool_bytes_ = bytes.load();
  }

  const std::string& File(Kind kind, int index) const {
    return files_[kind][static_cast<std::size_t>(index % per_kind_)];
  }
  std::uint64_t Bytes() const { return pool_bytes_; }
  int Rejected() const { return rejected_.load(); }
  const std::string& Folder() const { return folder_; }

 private:
  std::string MakeOne(Kind kind, int index, const std::vector<RuleRef>& rules,
                      std::atomic<std::uint64_t>& bytes) {
    const bool jpeg = IsJpeg(kind);
    const int width = jpeg ? kJpegWidth : kPngWidth, height = jpeg ? kJpegHeight : kPngHeight;
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::uint32_t variant = static_cast<std::uint32_t>(1000 * kind + 64 * index + attempt + 1);
      // Matches walk through the rule table, so every site and both forms of label are met.
      // JPEG and PNG matches take interleaved rules, so between them most of the table is met.
      const RuleRef rule =
          rules[static_cast<std::size_t>(index * 3 + (jpeg ? 0 : 1) + attempt) % rules.size()];
      const tmtest::RgbPicture page = IsMatch(kind)
                                          ? MatchingPage(width, height, rule.block, rule.rule, variant)
                                          : tmtest::PatternPicture(width, height, variant);
      std::string encoded;
      if (!jpeg)
        encoded = tmtest::EncodePng(page, tmtest::PngForm::kRgb);
      else if (IsMatch(kind))
        encoded = tmtest::EncodeJpeg(page, tmtest::JpegForm::kYuv444, 100);  // keeps single pixels
      else
        encoded = tmtest::EncodeJpeg(page, tmtest::JpegForm::kYuv420, 85);
      const std::string path = folder_ + "/" + std::to_string(kind) + "-" + std::to_string(index) + "-" +
                               std::to_string(attempt) + (jpeg ? ".jpeg" : ".png");
      WriteWhole(path, encoded);
      if (LabelOf(path, jpeg).empty() == IsMatch(kind)) {
        ::unlink(path.c_str());
        ++rejected_;
        continue;
      }
      bytes += encoded.size();
      return path;
    }
    Die("no usable picture of kind " + std::to_string(kind));
  }

  std::string folder_;
  int per_kind_;
  std::vector<std::string> files_[kKindCount];
  std::uint64_t pool_bytes_ = 0;
  std::atomic<int> rejected_{0};  // candidates that classified otherwise than meant
};

// One folder of previews: hard links into the pool, half JPEG and half PNG, one in ten of each a match.
struct Corpus {
  std::string folder;
  int entries = 0;
  int matches = 0;
  std::uint64_t bytes = 0;        // the folder's bytes as a reader sees them, links counted each time
  std::uint64_t match_bytes = 0;  // the bytes a scan copies
  std::unordered_set<std::string> matching;  // entry names that the scan must copy
};

// Names look like the hashes a browser gives its previews, so the folder's order is not the naming order.
inline std::string EntryName(std::uint64_t n, bool jpeg) {
  std::uint64_t x = n * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  char hex[33];
  for (int half = 0; half < 2; ++half) {
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    std::snprintf(hex + 16 * half, 17, "%016llX", static_cast<unsigned long long>(x));
  }
  return std::string(hex) + (jpeg ? ".jpeg" : ".png");
}

inline std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) Die("cannot examine " + path);
  return static_cast<std::uint64_t>(st.st_size);
}

inline Corpus MakeCorpus(const Pool& pool, const std::string& folder, int entries, std::uint64_t salt) {
  if (::mkdir(folder.c_str(), 0755) != 0) Die("cannot create " + folder);
  Corpus corpus;
  corpus.folder = folder;
  corpus.entries = entries;
  for (int i = 0; i < entries; ++i) {
    const bool jpeg = i % 2 == 0;
    const int nth = i / 2;  // position among the entries of its format
    const bool match = nth % 10 == 3;
    const Kind kind = jpeg ? (match ? kJpegMatch : kJpegPlain) : (match ? kPngMatch : kPngPlain);
    const std::string& target = pool.File(kind, match ? nth / 10 : nth);
    const std::string name = EntryName(salt * 1000003u + static_cast<std::uint64_t>(i), jpeg);
    if (::link(target.c_str(), (folder + "/" + name).c_str()) != 0) Die("cannot link " + folder + "/" + name);
    corpus.bytes += FileSize(target);
    if (match) {
      corpus.matching.insert(name);
      corpus.match_bytes += FileSize(target);
      ++corpus.matches;
    }
  }
  return corpus;
}

}  // namespace benchscan
