// Measures FS_CopyFile, flushed to the disk as every copy is, against MD5 alone and dc3dd on one large
// file, on many small files, and its memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/copy_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// A scratch folder under $TMPDIR (or /tmp) that goes, with its big files, however the bench ends.
class Scratch {
 public:
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string templ =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/tallowmere-bench-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = templ;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Incompressible bytes, different in every chunk, so no layer can shortcut them.
void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t salt) {
  std::vector<std::uint64_t> words(kMiB / 8);
  std::uint64_t x = salt * 0x9E3779B97F4A7C15ull + 1;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (std::uint64_t done = 0; done < size;) {
    for (auto& w : words) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      w = x;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kMiB, size - done));
    if (::write(fd, words.data(), n) != static_cast<ssize_t>(n)) {
      std::perror("write");
      std::exit(1);
    }
    done += n;
  }
  ::close(fd);
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void CopyOrDie(const std::string& from, const std::string& to) {
  std::string md5, sha1, sha256;
  const auto result = gKestraneGlobals1::FS_CopyFile(platform::FolderItem(from), platform::FolderItem(to),
                                                     true, md5, sha1, sha256);
  if (!result.ok()) {
    std::fprintf(stderr, "copy failed: %s\n", result.status.message().c_str());
    std::exit(1);
  }
}

void Md5Alone(const std::string& path) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  std::vector<char> buffer(kMiB);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ssize_t n = 0;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) EVP_DigestUpdate(ctx, buffer.data(), n);
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx, digest, &size);
  EVP_MD_CTX_free(ctx);
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Puts a file that another program wrote on the disk, as FS_CopyFile does with every copy, so the two
// are timed doing the same work.
bool Flush(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed;
}

// Runs a program with its output discarded; true when it exits with 0.
bool RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
std::uint64_t ProcStatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
  return 0;
}

// Lets VmHWM measure the peak of what follows only (Linux: writing 5 to clear_refs resets it).
bool ResetPeakMemory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// Writes back what earlier steps left dirty, so one step's writeback does not land in the next's time.
void Settle() {
  ::sync();
}

}  // namespace

int main() {
  Scratch scratch;
  std::printf("scratch folder: %s\n", (scratch / "").c_str());

  // Memory first, while the heap holds nothing that earlier copies left behind.
  const std::string huge = scratch / "huge.bin";
  std::printf("writing a 3 GiB source ...\n");
  WriteRandomFile(huge, 3 * kGiB, 3);
  Settle();
  std::string growth_line = "skipped (cannot reset the peak memory figure)";
  if (ResetPeakMemory()) {
    const std::uint64_t before = ProcStatusKiB("VmRSS");
    CopyOrDie(huge, scratch / "huge-copy.bin");
    const std::uint64_t peak = ProcStatusKiB("VmHWM");
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(peak > before ? peak - before : 0) / 1024.0);
    growth_line = text;
  }
  fs::remove(huge);
  fs::remove(scratch / "huge-copy.bin");

  const std::string big = scratch / "big.bin";
  std::printf("writing a 1 GiB source ...\n");
  WriteRandomFile(big, kGiB, 1);
  Md5Alone(big);  // the source is read from the page cache by everything below alike

  // Rounds alternate, so a slow spell of this shared machine hits both sides; medians discard it.
  constexpr int kRounds = 3;
  const std::string dc3dd = FindOnPath("dc3dd");
  std::vector<double> md5_times, copy_times, dc3dd_times;
  bool dc3dd_ok = !dc3dd.empty();
  for (int round = 0; round < kRounds; ++round) {
    Settle();
    md5_times.push_back(Seconds([&] { Md5Alone(big); }));
    Settle();
    const std::string copy = scratch / "copy.bin";
    copy_times.push_back(Seconds([&] { CopyOrDie(big, copy); }));
    fs::remove(copy);
    if (dc3dd_ok) {
      Settle();
      const std::string dc3dd_copy = scratch / "dc3dd.bin";
      dc3dd_times.push_back(Seconds([&] {
        dc3dd_ok = RunQuietly({dc3dd, "if=" + big, "of=" + dc3dd_copy, "hash=md5", "hash=sha1", "hash=sha256",
                               "log=" + scratch / "dc3dd.log"}) &&
                   Flush(dc3dd_copy);
      }));
      fs::remove(dc3dd_copy);
      fs::remove(scratch / "dc3dd.log");
    }
  }
  fs::remove(big);
  const double md5_s = Median(md5_times);
  const double copy_s = Median(copy_times);
  std::printf("md5 alone (1 GiB): %.3f s, %.0f MiB/s\n", md5_s, 1024 / md5_s);
  std::printf("copy+digests (1 GiB): %.3f s, %.0f MiB/s\n", copy_s, 1024 / copy_s);
  std::string dc3dd_line = dc3dd.empty() ? "skipped (dc3dd is not installed)" : "skipped (dc3dd failed)";
  if (dc3dd_ok) {
    const double dc3dd_s = Median(dc3dd_times);
    std::printf("dc3dd (1 GiB): %.3f s, %.0f MiB/s\n", dc3dd_s, 1024 / dc3dd_s);
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx", dc3dd_s / copy_s);
    dc3dd_line = text;
  }

  constexpr int kSmallFiles = 2000;
  fs::create_directory(scratch / "small");
  fs::create_directory(scratch / "small-copies");
  for (int i = 0; i < kSmallFiles; ++i)
    WriteRandomFile(scratch / ("small/" + std::to_string(i)), 200 * 1024, static_cast<std::uint64_t>(i) + 2);
  Settle();
  const double small_s = Seconds([&] {
    for (int i = 0; i < kSmallFiles; ++i)
      CopyOrDie(scratch / ("small/" + std::to_string(i)), scratch / ("small-copies/" + std::to_string(i)));
  });
  fs::remove_all(scratch / "small");
  fs::remove_all(scratch / "small-copies");

  std::printf("copy+digests vs md5 alone (1 GiB): %.2f\n", md5_s / copy_s);
  std::printf("copy+digests vs dc3dd (1 GiB): %s\n", dc3dd_line.c_str());
  std::printf("copy+digests small files: %.0f\n", kSmallFiles / small_s);
  std::printf("copy+digests peak memory growth (3 GiB file): %s\n", growth_line.c_str());
  return 0;
}
