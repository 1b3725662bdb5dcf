// FS_CopyFile: byte-identical copies, digests of exactly the bytes written, dates, and every failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/copy_file.h"
#include "common/str_helpers.h"
#include "platform/io_faults.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_folder.h"

using gKestraneGlobals1::CopyResult;
using gKestraneGlobals1::FS_CopyFile;
using platform::FolderItem;
using testing::HasSubstr;
using tmtest::FaultyDisk;

namespace {

constexpr std::size_t kMiB = 1 << 20;

struct Digests {
  std::string md5 = "md5 before", sha1 = "sha1 before", sha256 = "sha256 before";
};

CopyResult Copy(const std::string& from, const std::string& to, Digests& d, bool hash = true) {
  return FS_CopyFile(FolderItem(from), FolderItem(to), hash, d.md5, d.sha1, d.sha256);
}

std::string Hex(const std::string& raw) {
  return gKestraneGlobals1::Str_StringToHex(raw);
}

std::string OneShot(const EVP_MD* md, const std::string& bytes) {
  unsigned char raw[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), raw, &size, md, nullptr);
  return std::string(reinterpret_cast<const char*>(raw), size);
}

// Bytes that differ from chunk to chunk, so a chunk handed on twice or out of order shows.
std::string Noise(std::size_t size, std::uint32_t salt) {
  std::string bytes(size, '\0');
  std::uint32_t x = salt * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

void ExpectUntouched(const Digests& d) {
  EXPECT_EQ(d.md5, "md5 before");
  EXPECT_EQ(d.sha1, "sha1 before");
  EXPECT_EQ(d.sha256, "sha256 before");
}

void ExpectDigestsOf(const std::string& bytes, const Digests& d) {
  EXPECT_EQ(d.md5, OneShot(EVP_md5(), bytes));
  EXPECT_EQ(d.sha1, OneShot(EVP_sha1(), bytes));
  EXPECT_EQ(d.sha256, OneShot(EVP_sha256(), bytes));
}

// The birth time of the file at path, where the filesystem keeps one.
std::optional<platform::Date> BirthTime(const std::string& path) {
  struct statx stx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx) != 0 || (stx.stx_mask & STATX_BTIME) == 0)
    return std::nullopt;
  return platform::Date::FromUnixTime(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
}

void ExpectSameDate(const std::optional<platform::Date>& actual,
                    const std::optional<platform::Date>& expected) {
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (expected) {
    EXPECT_EQ(actual->ToQDateTime(), expected->ToQDateTime());
  }
}

// File times come from a clock that moves in ticks of a few milliseconds. Waiting until it has moved
// into a later millisecond than the file's last change makes sure that whatever happens to a file
// next gets a new time, even as a Date, which keeps milliseconds.
void WaitForTheClockToPass(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const std::int64_t changed_ms = std::int64_t{st.st_ctim.tv_sec} * 1000 + st.st_ctim.tv_nsec / 1000000;
  for (int i = 0; i < 2000; ++i) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000 > changed_ms) return;
    ::usleep(1000);
  }
  FAIL() << "the clock did not move";
}

// Runs an action once, on the copy's first write under a folder: the moment a copy is under way.
class OnFirstWrite : public platform::io_faults::Hook {
 public:
  using Call = platform::io_faults::Call;

  OnFirstWrite(std::string folder, std::function<void()> action)
      : folder_(std::move(folder) + "/"), action_(std::move(action)) {
    platform::io_faults::Install(this);
  }
  ~OnFirstWrite() override { platform::io_faults::Install(nullptr); }
  int Before(Call call, const std::string& path, std::size_t&) override {
    if (call == Call::kWrite && path.rfind(folder_, 0) == 0) std::call_once(once_, action_);
    return 0;
  }

 private:
  std::string folder_;
  std::function<void()> action_;
  std::once_flag once_;
};

TEST(CopyFile, DigestsMatchTheStandardVectors) {
  struct Case {
    const char* name;
    std::string input;
    const char* md5;
    const char* sha1;
    const char* sha256;
  };
  const Case cases[] = {
      {"empty", "", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
       "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D",
       "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "8215EF0796A20BCAAAE116D3876C664A", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {"million a", std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21",
       "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F",
       "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  tmtest::TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = tmp.WriteFile(std::string("in ") + c.name, c.input);
    Digests d;
    const CopyResult result = Copy(source, tmp / (std::string("out ") + c.name), d);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_EQ(tmtest::ReadFile(tmp / (std::string("out ") + c.name)), c.input);
    EXPECT_EQ(Hex(d.md5), c.md5);
    EXPECT_EQ(Hex(d.sha1), c.sha1);
    EXPECT_EQ(Hex(d.sha256), c.sha256);
  }
}

TEST(CopyFile, EverySizeIsCopiedWholeWithTheDigestsOfItsBytes) {
  // Around the chunk size, and past the ring of chunks in flight, where a pass could drop or repeat one.
  const std::size_t sizes[] = {1, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB, 9 * kMiB + 7, 21 * kMiB + 3};
  tmtest::TempFolder tmp;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = Noise(size, static_cast<std::uint32_t>(size));
    const std::string source = tmp.WriteFile("in", bytes);
    Digests d;
    const CopyResult result = Copy(source, tmp / "out", d);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_TRUE(tmtest::ReadFile(tmp / "out") == bytes);
    ExpectDigestsOf(bytes, d);
    ASSERT_TRUE(FolderItem(tmp / "out").Delete().ok());
  }
}

TEST(CopyFile, WithoutDigestsTheCallersStringsAreLeftAlone) {
  tmtest::TempFolder tmp;
  for (const std::size_t size : {std::size_t{5}, 3 * kMiB}) {
    const std::string bytes = Noise(size, 7);
    const std::string source = tmp.WriteFile("in", bytes);
    Digests d;
    const CopyResult result = Copy(source, tmp / "out", d, /*hash=*/false);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_TRUE(tmtest::ReadFile(tmp / "out") == bytes);
    ExpectUntouched(d);
    ASSERT_TRUE(FolderItem(tmp / "out").Delete().ok());
  }
}

TEST(CopyFile, TheCopyKeepsTheSourcesDates) {
  tmtest::TempFolder tmp;
  for (const std::size_t size : {std::size_t{0}, 4 * kMiB}) {  // the single-read and the threaded pass
    SCOPED_TRACE(size);
    const std::string source = tmp.WriteFile("in", Noise(size, 3));
    const timespec times[2] = {{1000000000, 0}, {1234567890, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    Digests d;
    const CopyResult result = Copy(source, tmp / "out", d);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_TRUE(result.dates_status.ok()) << result.dates_status.message();
    ExpectSameDate(result.source_created, BirthTime(source));
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);  // to the nanosecond, not the copy's own time
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);  // both times, as cp -p sets them
    EXPECT_EQ(st.st_atim.tv_nsec, 0);
#ifdef __APPLE__
    EXPECT_EQ(FolderItem(tmp / "out").CreationDate()->TotalSeconds(),
              FolderItem(source).CreationDate()->TotalSeconds());
#endif
    ASSERT_TRUE(FolderItem(tmp / "out").Delete().ok());
  }
}

// A file opened earlier and read since (to examine it, by a user who may not keep its access date)
// gives the copy the dates it had when it was first looked at, not those the reading left.
TEST(CopyFile, AnOpenSourceGivesTheCopyTheDatesOfItsFirstLook) {
  tmtest::TempFolder tmp;
  const std::string source = tmp.WriteFile("in", Noise(4096, 5));
  const timespec times[2] = {{1000000000, 0}, {1234567890, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);  // no O_NOATIME: reads move the date
  ASSERT_GE(fd, 0);
  const std::shared_ptr<const platform::SourceFile> file = platform::SourceFile::Adopt(fd, source);
  ASSERT_TRUE(file);
  char byte = 0;
  ASSERT_EQ(::pread(file->fd(), &byte, 1, 0), 1);
  struct stat read {};
  ASSERT_EQ(::stat(source.c_str(), &read), 0);
  if (read.st_atim.tv_sec == 1000000000) GTEST_SKIP() << "this file system does not record reads";

  Digests d;
  const CopyResult result = FS_CopyFile(*file, FolderItem(tmp / "out"), true, d.md5, d.sha1, d.sha256);
  ASSERT_TRUE(result.ok()) << result.status.message();
  EXPECT_TRUE(result.dates_status.ok()) << result.dates_status.message();
  ExpectSameDate(result.source_created, BirthTime(source));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "out").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_atim.tv_nsec, 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
}

// Each source failure reports its reason, blames the source, leaves no copy and hands back no digest.
TEST(CopyFile, ASourceThatCannotBeReadWholeGivesNoCopy) {
  tmtest::TempFolder tmp;
  const std::string locked = tmp.WriteFile("locked", "secret");
  ::chmod(locked.c_str(), 0);
  struct Case {
    std::string source;
    std::string reason;
  };
  std::vector<Case> cases = {
      {tmp / "missing", std::strerror(ENOENT)},
      {tmp.path(), "not a regular file"},
      // The kernel gives a regular file of length 0 whose first read fails with an I/O error.
      {"/proc/self/mem", std::strerror(EIO)},
      // A regular file of length 0 that reads as text: the bytes read are not the length announced.
      {"/proc/self/stat", "changed while it was read"},
  };
  if (::geteuid() != 0) cases.push_back({locked, std::strerror(EACCES)});  // root reads it regardless
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Digests d;
    const CopyResult result = Copy(c.source, tmp / "out", d);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.destination_failed);
    EXPECT_NE(result.status.message().find(c.reason), std::string::npos) << result.status.message();
    EXPECT_FALSE(FolderItem(tmp / "out").Exists());
    ExpectUntouched(d);
  }
}

TEST(CopyFile, ADestinationThatCannotBeMadeIsReportedAndNothingIsOverwritten) {
  tmtest::TempFolder tmp;
  const std::string source = tmp.WriteFile("in", "new bytes");
  const std::string existing = tmp.WriteFile("existing", "evidence");
  struct Case {
    std::string destination;
    int os_error;
  };
  const Case cases[] = {
      {existing, EEXIST},
      {source, EEXIST},  // onto itself
      {tmp / "missing folder/out", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    Digests d;
    const CopyResult result = Copy(source, c.destination, d);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.destination_failed);
    EXPECT_EQ(result.status.os_error(), c.os_error) << result.status.message();
    // The copy, or the name its bytes would have been written under.
    EXPECT_NE(result.status.message().find(FolderItem(c.destination).Name()), std::string::npos)
        << result.status.message();
    ExpectUntouched(d);
  }
  EXPECT_EQ(tmtest::ReadFile(existing), "evidence");
  EXPECT_EQ(tmtest::ReadFile(source), "new bytes");
  EXPECT_FALSE(FolderItem(tmp / "missing folder").Exists());
}

// Runs body in a child process, so it may change the process's mounts and limits; its text is the
// verdict: empty when it passed, "skip: why" when the machine cannot set it up, else what went wrong.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    const std::string verdict = body();
    (void)!::write(fds[1], verdict.data(), verdict.size());
    ::_exit(0);  // skip exit handlers: they belong to the parent
  }
  ::close(fds[1]);
  std::string verdict;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    verdict.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the child died with signal " + std::to_string(WTERMSIG(status));
  return verdict;
}

std::string WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return out ? std::string() : "cannot write " + path;
}

// A copy into a filesystem too small for it: the write fails, the part written goes, no digest comes.
std::string CopyExpectingFailure(const std::string& source, const std::string& destination, int os_error) {
  Digests d;
  const CopyResult result = Copy(source, destination, d);
  if (result.ok()) return "the copy succeeded";
  if (!result.destination_failed) return "the source was blamed: " + result.status.message();
  if (result.status.os_error() != os_error) return "unexpected reason: " + result.status.message();
  if (FolderItem(destination).Exists()) return "the incomplete copy was left behind";
  if (d.md5 != "md5 before" || d.sha1 != "sha1 before" || d.sha256 != "sha256 before")
    return "digests were set";
  return std::string();
}

TEST(CopyFile, AFullDestinationFailsAndLeavesNoPartialCopy) {
  tmtest::TempFolder tmp;
  ASSERT_EQ(::mkdir((tmp / "small").c_str(), 0755), 0);
  for (const std::size_t size : {std::size_t{200 * 1024}, 3 * kMiB}) {  // one read, and the threaded pass
    SCOPED_TRACE(size);
    const std::string source = tmp.WriteFile("in", Noise(size, 11));
    const std::string verdict = InChild([&]() -> std::string {
      const uid_t uid = ::geteuid();
      const gid_t gid = ::getegid();
      // A user namespace lets an ordinary user mount a tmpfs that only this child sees.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("skip: no namespaces: ") + std::strerror(errno);
      if (auto e = WriteProcFile("/proc/self/setgroups", "deny"); !e.empty()) return "skip: " + e;
      if (auto e = WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"); !e.empty())
        return "skip: " + e;
      if (auto e = WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"); !e.empty())
        return "skip: " + e;
      if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("skip: cannot make mounts private: ") + std::strerror(errno);
      if (::mount("tmpfs", (tmp / "small").c_str(), "tmpfs", 0, "size=64k") != 0)
        return std::string("skip: cannot mount a tmpfs: ") + std::strerror(errno);
      return CopyExpectingFailure(source, tmp / "small/out", ENOSPC);
    });
    if (verdict.rfind("skip:", 0) == 0) GTEST_SKIP() << verdict;
    EXPECT_EQ(verdict, "");
  }
}

TEST(CopyFile, AWriteCutOffHalfWayFailsAndLeavesNoPartialCopy) {
  // A file-size limit stops the copy's writes part of the way in, on any machine.
  tmtest::TempFolder tmp;
  for (const std::size_t size : {std::size_t{200 * 1024}, 5 * kMiB}) {
    SCOPED_TRACE(size);
    const std::string source = tmp.WriteFile("in", Noise(size, 13));
    EXPECT_EQ(InChild([&]() -> std::string {
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead
                const rlimit limit{static_cast<rlim_t>(size / 2), static_cast<rlim_t>(size / 2)};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "cannot set the file-size limit";
                return CopyExpectingFailure(source, tmp / "out", EFBIG);
              }),
              "");
  }
}

// However far a copy gets before its disk fills, it either completes, byte for byte and with the
// digests of its bytes, or leaves nothing behind and hands back no digest.
TEST(CopyFile, ADestinationThatFillsAtAnyByteGivesAWholeCopyOrNone) {
  tmtest::TempFolder tmp;
  const std::string disk_folder = tmp / "disk";
  ASSERT_EQ(::mkdir(disk_folder.c_str(), 0755), 0);
  const std::string out = disk_folder + "/out";
  // One read and one write; the threaded pass over several chunks; and a copy flushed on the way.
  for (const std::uint64_t size : {std::uint64_t{1}, std::uint64_t{200 * 1024}, std::uint64_t{3 * kMiB + 5},
                                   std::uint64_t{20 * kMiB + 3}}) {
    const std::string bytes = Noise(size, static_cast<std::uint32_t>(size) + 17);
    const std::string source = tmp.WriteFile("in", bytes);
    std::set<std::uint64_t> room = {0, 1, size - 1, size, size + 1, 10 * size};
    for (std::uint64_t at = 4096; at < size; at += size / 13 + 1) room.insert(at);
    if (size < 4 * kMiB) {
      for (std::uint64_t chunk = kMiB; chunk < size; chunk += kMiB)
        room.insert({chunk - 1, chunk, chunk + 1});
    }
    for (const std::uint64_t left : room) {
      SCOPED_TRACE(std::to_string(size) + " bytes onto a disk with room for " + std::to_string(left));
      FaultyDisk disk(disk_folder);
      disk.SetBytesLeft(left);
      Digests d;
      const CopyResult result = Copy(source, out, d);
      if (left >= size) {
        ASSERT_TRUE(result.ok()) << result.status.message();
        EXPECT_TRUE(tmtest::ReadFile(out) == bytes);
        ExpectDigestsOf(bytes, d);
        ASSERT_TRUE(FolderItem(out).Delete().ok());
      } else {
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.destination_failed);
        EXPECT_EQ(result.status.os_error(), ENOSPC) << result.status.message();
        ExpectUntouched(d);
      }
      EXPECT_EQ(FolderItem(disk_folder).Count(), 0);
    }
  }
}

// Bytes the disk may still lose are not a copy: the record must not say there is one. Whichever
// flush fails, of the copy's bytes along the way, of the whole copy or of its folder entry, the copy
// is a failed one.
TEST(CopyFile, ACopyIsCompleteOnlyOnceEveryFlushSucceeded) {
  tmtest::TempFolder tmp;
  const std::string disk_folder = tmp / "disk";
  ASSERT_EQ(::mkdir(disk_folder.c_str(), 0755), 0);
  const std::string out = disk_folder + "/out";
  // One write; and a large copy, flushed as it goes.
  for (const std::size_t size : {std::size_t{5}, 20 * kMiB + 3}) {
    const std::string bytes = Noise(size, 23);
    const std::string source = tmp.WriteFile("in", bytes);
    int flushes = 0;
    {
      FaultyDisk disk(disk_folder);
      Digests d;
      const CopyResult result = Copy(source, out, d);
      ASSERT_TRUE(result.ok()) << result.status.message();
      ExpectDigestsOf(bytes, d);
      flushes = disk.Calls(FaultyDisk::Call::kSync);
      ASSERT_GE(flushes, size > 8 * kMiB ? 3 : 2);  // the copy's, its folder's, and a large copy's on the way
      ASSERT_TRUE(FolderItem(out).Delete().ok());
    }
    for (int failing = 0; failing < flushes; ++failing) {
      for (const int err : {EIO, EROFS}) {
        SCOPED_TRACE(std::to_string(size) + " bytes, flush " + std::to_string(failing + 1) + " of " +
                     std::to_string(flushes) + " fails with " + std::strerror(err));
        FaultyDisk disk(disk_folder);
        disk.FailCall(FaultyDisk::Call::kSync, err, failing);
        Digests d;
        const CopyResult result = Copy(source, out, d);
        // A large copy's flushes on the way run beside the writing, and one may cover several stretches,
        // so this copy may have made fewer flushes than the first; when it made none that failed, it is
        // whole.
        if (disk.Calls(FaultyDisk::Call::kSync) <= failing) {
          EXPECT_TRUE(result.ok()) << result.status.message();
          ASSERT_TRUE(FolderItem(out).Delete().ok());
          continue;
        }
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.destination_failed);
        EXPECT_EQ(result.status.os_error(), err);
        EXPECT_NE(result.status.message().find("cannot flush"), std::string::npos) << result.status.message();
        EXPECT_EQ(FolderItem(disk_folder).Count(), 0);
        ExpectUntouched(d);
      }
    }
  }
}

// A run can be killed at any moment. Whenever it is, the copy's folder holds nothing under the copy's
// name but the whole copy, with its dates: at every disk call of the copy, what the folder holds is
// looked at as a kill there would leave it.
TEST(CopyFile, AKillAtAnyStepLeavesNoPartOfACopyUnderItsName) {
  using Call = platform::io_faults::Call;
  tmtest::TempFolder tmp;
  const std::string disk_folder = tmp / "disk";
  ASSERT_EQ(::mkdir(disk_folder.c_str(), 0755), 0);
  const std::string bytes = Noise(20 * kMiB + 3, 41);  // written in several steps, flushed on the way
  const std::string source = tmp.WriteFile("in", bytes);
  const timespec times[2] = {{1000000000, 0}, {1234567890, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const std::string out = disk_folder + "/out";
  const std::string partial = gKestraneGlobals1::CopyInProgress(FolderItem(out)).AbsolutePath();

  class KillPoints : public platform::io_faults::Hook {
   public:
    KillPoints(std::string folder, std::function<void(Call)> look)
        : folder_(std::move(folder)), look_(std::move(look)), replaced_(platform::io_faults::Install(this)) {}
    ~KillPoints() override { platform::io_faults::Install(replaced_); }
    int Before(Call call, const std::string& path, std::size_t& length) override {
      if (path.rfind(folder_, 0) == 0) {
        std::lock_guard lock(mutex_);
        look_(call);
      }
      return replaced_ != nullptr ? replaced_->Before(call, path, length) : 0;
    }

   private:
    std::string folder_;
    std::function<void(Call)> look_;
    platform::io_faults::Hook* replaced_;
    std::mutex mutex_;
  };
  std::set<std::string> seen;  // what a kill would have left, step by step
  KillPoints points(disk_folder, [&](Call call) {
    for (const std::string& name : FolderItem(disk_folder).EntryNames()) {
      const std::string path = disk_folder + "/" + name;
      if (path == partial) {
        seen.insert(tmtest::ReadFile(path).size() < bytes.size() ? "part" : "whole, unnamed");
        continue;
      }
      ASSERT_EQ(path, out) << "nothing else is ever made";
      EXPECT_TRUE(tmtest::ReadFile(out) == bytes) << "the copy's name holds the whole copy at call " << static_cast<int>(call);
      struct stat st {};
      ASSERT_EQ(::stat(out.c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, 1234567890) << "with its date";
      seen.insert("named");
    }
  });
  Digests d;
  const CopyResult result = Copy(source, out, d);
  ASSERT_TRUE(result.ok()) << result.status.message();
  EXPECT_EQ(seen, (std::set<std::string>{"part", "whole, unnamed", "named"}));
  EXPECT_EQ(FolderItem(disk_folder).EntryNames(), std::vector<std::string>{"out"});
}

// A change made to the source once its copy is under way, through another handle, as a program that
// still writes the file would.
struct SourceChange {
  const char* name;
  std::function<void(const std::string& path, std::size_t size)> apply;
};

void WriteInPlace(const std::string& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pwrite(fd, "CHANGED", 7, static_cast<off_t>(size - 7)), 7);  // past what is read at first
  ::close(fd);
}

TEST(CopyFile, ASourceWrittenToWhileItIsCopiedGivesAFailedCopyNeverATornOne) {
  const SourceChange changes[] = {
      {"written in place", WriteInPlace},
      {"written in place, its modification date put back",
       [](const std::string& path, std::size_t size) {
         struct stat st {};
         ASSERT_EQ(::stat(path.c_str(), &st), 0);
         WriteInPlace(path, size);
         const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
      {"grown",
       [](const std::string& path, std::size_t) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(::write(fd, "more", 4), 4);
         ::close(fd);
       }},
      {"cut shorter",
       [](const std::string& path, std::size_t size) {
         ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size / 2)), 0);
       }},
  };
  tmtest::TempFolder tmp;
  const std::string copies = tmp / "copies";
  ASSERT_EQ(::mkdir(copies.c_str(), 0755), 0);
  int copy_number = 0;  // a name of its own for each copy, so one case's leftover cannot fail the next
  // Read at once before the first write; read chunk by chunk as the copy goes, alone or beside the digests.
  for (const std::size_t size : {std::size_t{200 * 1024}, 12 * kMiB}) {
    for (const bool hash : {true, false}) {
      for (const SourceChange& change : changes) {
        SCOPED_TRACE(std::string(change.name) + ", " + std::to_string(size) + " bytes" +
                     (hash ? "" : ", no digests"));
        const std::string source = tmp.WriteFile("in", Noise(size, 29));
        const std::optional<platform::Date> created = BirthTime(source);
        WaitForTheClockToPass(source);
        OnFirstWrite during_copy(copies, [&] { change.apply(source, size); });
        Digests d;
        const std::string out = copies + "/out" + std::to_string(++copy_number);
        const CopyResult result = Copy(source, out, d, hash);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.destination_failed);
        EXPECT_NE(result.status.message().find("the source changed while it was read"), std::string::npos)
            << result.status.message();
        EXPECT_EQ(FolderItem(copies).Count(), 0) << "no part of the copy is left, under any name";
        ExpectUntouched(d);
        ExpectSameDate(result.source_created, created);
      }
    }
  }
}

TEST(CopyFile, ASourceReplacedWhileItIsCopiedIsNeverMixedWithItsReplacement) {
  tmtest::TempFolder tmp;
  const std::string copies = tmp / "copies";
  ASSERT_EQ(::mkdir(copies.c_str(), 0755), 0);
  for (const std::size_t size : {std::size_t{200 * 1024}, 12 * kMiB}) {
    SCOPED_TRACE(size);
    const std::string bytes = Noise(size, 31);
    const std::string source = tmp.WriteFile("in", bytes);
    const std::optional<platform::Date> created = BirthTime(source);
    WaitForTheClockToPass(source);  // so the replacement is born later
    const std::string replacement = tmp.WriteFile("replacement", "other bytes");
    OnFirstWrite during_copy(copies, [&] { ASSERT_EQ(::rename(replacement.c_str(), source.c_str()), 0); });
    Digests d;
    const CopyResult result = Copy(source, copies + "/out", d);
    // Linux marks a file changed when its last name goes, so the copy of the old file fails as one of a
    // changed source; a filesystem that does not gives a whole copy of the old file.
    if (result.ok()) {
      EXPECT_TRUE(tmtest::ReadFile(copies + "/out") == bytes);
      ExpectDigestsOf(bytes, d);
      ASSERT_TRUE(FolderItem(copies + "/out").Delete().ok());
    } else {
      EXPECT_FALSE(result.destination_failed);
      EXPECT_NE(result.status.message().find("the source changed while it was read"), std::string::npos)
          << result.status.message();
      ExpectUntouched(d);
    }
    EXPECT_EQ(FolderItem(copies).Count(), 0);
    // The date of the bytes that were read, not of the file the path names by now.
    ExpectSameDate(result.source_created, created);
    if (const std::optional<platform::Date> now_there = BirthTime(source); now_there && created) {
      EXPECT_NE(now_there->ToQDateTime(), created->ToQDateTime());
    }
  }
}

// A date refused, or one the drive reports as set and does not keep (as exfat-fuse does with a
// modification time set alone): either way the copy keeps its bytes and digests, and says so.
TEST(CopyFile, ACopyWhoseDatesAreNotKeptIsKeptWithItsDigestsAndSaysWhy) {
  tmtest::TempFolder tmp;
  const std::string disk_folder = tmp / "disk";
  ASSERT_EQ(::mkdir(disk_folder.c_str(), 0755), 0);
  const std::string bytes = Noise(3 * kMiB, 37);
  const std::string source = tmp.WriteFile("in", bytes);
  const timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const struct {
    int fault;
    int os_error;
    const char* reason;
  } cases[] = {
      {EPERM, EPERM, "cannot set the dates of "},
      {platform::io_faults::kLeftUndone, 0,
       "did not hold: set to 2009-02-13 23:31:30.000000000 UTC, the drive keeps "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    FaultyDisk disk(disk_folder);
    disk.FailCall(FaultyDisk::Call::kSetDates, c.fault);
    Digests d;
    const std::string out = disk_folder + "/out" + std::to_string(c.fault);
    const CopyResult result = Copy(source, out, d);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_FALSE(result.dates_status.ok());
    EXPECT_EQ(result.dates_status.os_error(), c.os_error);
    EXPECT_THAT(result.dates_status.message(), HasSubstr(c.reason));
    EXPECT_THAT(result.dates_status.message(), HasSubstr(out));
    EXPECT_TRUE(tmtest::ReadFile(out) == bytes);
    ExpectDigestsOf(bytes, d);
    EXPECT_EQ(disk.Calls(FaultyDisk::Call::kSync), 2);  // kept, so flushed like any other copy
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_NE(st.st_mtim.tv_sec, 1234567890);  // the copy's own date: nothing pretends otherwise
  }
}

// FAT and exFAT hold dates from 1980 to 2107 only. exfat-fuse reports the date it was given from its
// cache while it writes another to the disk, so a date outside those years is not kept whatever the
// read-back says; here the disk underneath keeps every date, as that cache does.
TEST(CopyFile, ADateTheDriveCannotHoldIsNotKeptWhateverTheDriveReports) {
  tmtest::TempFolder tmp;
  const std::string disk_folder = tmp / "disk";
  ASSERT_EQ(::mkdir(disk_folder.c_str(), 0755), 0);
  std::string sector(512, '\0');
  sector.replace(3, 8, "EXFAT   ");
  sector[510] = '\x55';
  sector[511] = '\xAA';
  const std::string exfat_image = tmp.WriteFile("exfat.img", sector);
  constexpr std::int64_t k2009 = 1234567890, k1970 = 0, k1969 = -1, k2110 = 4431024000;
  const struct {
    platform::io_faults::Mount mount;
    std::int64_t access, modification;
    const char* reason;  // none: the dates are kept
  } cases[] = {
      {{"fuseblk.exfat", "/dev/sdb1"},
       k2009,
       k1970,
       "the modification date of OUT cannot be kept: set to 1970-01-01 00:00:00.000000000 UTC, but an "
       "exFAT drive keeps dates from 1980 to 2107 only, and keeps 1980-01-01 00:00:00.000000000 UTC in "
       "its place"},
      {{"vfat", "/dev/sdb1"}, k2009, k1969, "keeps 1980-01-01 00:00:00.000000000 UTC in its place"},
      {{"exfat", "/dev/sdb1"}, k2009, k2110, "keeps 2107-12-31 23:59:58.000000000 UTC in its place"},
      {{"fuseblk", exfat_image},
       k2009,
       k2110,
       "an exFAT drive keeps dates from 1980 to 2107 only, and keeps another date within those years"},
      {{"fuseblk", "/dev/null"},
       k2009,
       k1970,
       "a drive read through FUSE, as this one is, may be a FAT or exFAT drive"},
      {{"exfat", "/dev/sdb1"},
       k1970,
       k2009,
       "the access date of OUT cannot be kept: set to 1970-01-01 00:00:00.000000000 UTC"},
      {{"exfat", "/dev/sdb1"}, k2009, k2009, nullptr},
      {{"fuseblk.ntfs-3g", "/dev/sdb1"}, k1969, k1970, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mount.type + " " + std::to_string(c.modification));
    const std::string source = tmp.WriteFile("in", "bytes");
    const timespec times[2] = {{c.access, 0}, {c.modification, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    FaultyDisk disk(disk_folder);
    disk.SeeAs(c.mount);
    const std::string out = disk_folder + "/out" + std::to_string(n++);
    Digests d;
    const CopyResult result = Copy(source, out, d);
    ASSERT_TRUE(result.ok()) << result.status.message();
    EXPECT_TRUE(tmtest::ReadFile(out) == "bytes");  // kept, with its digests
    ExpectDigestsOf("bytes", d);
    if (c.reason == nullptr) {
      EXPECT_TRUE(result.dates_status.ok()) << result.dates_status.message();
    } else {
      std::string reason = c.reason;
      if (const std::size_t at = reason.find("OUT"); at != std::string::npos) reason.replace(at, 3, out);
      EXPECT_FALSE(result.dates_status.ok());
      EXPECT_THAT(result.dates_status.message(), HasSubstr(reason));
    }
  }
}

}  // namespace
