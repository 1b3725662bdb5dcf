// LongBinaryStream: what it opens, how it reads and writes, and the dates it reads and sets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/long_binary_stream.h"
#include "tests/support/temp_folder.h"

using platform::FolderItem;
using platform::LongBinaryStream;

namespace {

// Read fills the buffer and sets got to the count: 10 bytes through a 4-byte buffer arrive as 4, 4
// and 2, and the loop stops at the first chunk shorter than the buffer.
TEST(LongBinaryStream, ReadsChunksUntilTheEnd) {
  tmtest::TempFolder tmp;
  const std::string path = tmp.WriteFile("f", "0123456789");
  LongBinaryStream in = LongBinaryStream::OpenForReading(FolderItem(path));
  ASSERT_TRUE(in.IsOpen()) << in.status().message();
  EXPECT_EQ(in.Length(), 10u);
  char buffer[4];
  std::string all;
  std::size_t got = 0;
  do {
    ASSERT_TRUE(in.Read(buffer, got).ok());
    all.append(buffer, got);
  } while (got == sizeof buffer);
  EXPECT_EQ(all, "0123456789");
  EXPECT_EQ(got, 2u);  // a short chunk only at the end
  EXPECT_TRUE(in.Close().ok());
  // After Close, Read returns an error status.
  EXPECT_FALSE(in.Read(buffer, got).ok());  // closed
}

// Anything but a regular file is refused at open with a reason in the status message: a missing
// path gives the system's text for ENOENT, and a folder, a FIFO or a device gives "not a regular
// file".
TEST(LongBinaryStream, OpensOnlyRegularFilesForReading) {
  tmtest::TempFolder tmp;
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {tmp / "missing", "No such file or directory"},
      {tmp.path(), "not a regular file"},
      {tmp / "fifo", "not a regular file"},  // refused at once, not waited on
      {"/dev/null", "not a regular file"},
  };
  for (const Case& c : cases) {
    const LongBinaryStream in = LongBinaryStream::OpenForReading(FolderItem(c.path));
    EXPECT_FALSE(in.IsOpen()) << c.path;
    EXPECT_NE(in.status().message().find(c.reason), std::string::npos) << in.status().message();
  }
}

// CreateNew refuses every existing name with EEXIST, a dangling link included, so it never creates
// a link's target.
TEST(LongBinaryStream, CreatesOnlyWhatDoesNotExist) {
  tmtest::TempFolder tmp;
  const std::string existing = tmp.WriteFile("existing", "keep me");
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "dangling").c_str()), 0);
  for (const std::string& path : {existing, tmp / "dangling"}) {
    const LongBinaryStream out = LongBinaryStream::CreateNew(FolderItem(path));
    EXPECT_FALSE(out.IsOpen()) << path;
    EXPECT_EQ(out.status().os_error(), EEXIST) << path;
  }
  EXPECT_EQ(tmtest::ReadFile(existing), "keep me");
  EXPECT_FALSE(FolderItem(tmp / "target").Exists());  // nothing was written through the link

  LongBinaryStream out = LongBinaryStream::CreateNew(FolderItem(tmp / "new"));
  ASSERT_TRUE(out.IsOpen()) << out.status().message();
  const std::string bytes("a\0b\xff", 4);
  EXPECT_TRUE(out.Write(bytes).ok());
  EXPECT_TRUE(out.Close().ok());
  EXPECT_EQ(tmtest::ReadFile(tmp / "new"), bytes);
}

// The modification time is set to 1234567890.123456789, read back through Dates, and written to a
// new file with SetDates before Close. stat must then show all nine nanosecond digits.
TEST(LongBinaryStream, DatesRoundTripAtFullPrecision) {
  tmtest::TempFolder tmp;
  const std::string source = tmp.WriteFile("source", "x");
  const timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  platform::FileDates dates;
  {
    const LongBinaryStream in = LongBinaryStream::OpenForReading(FolderItem(source));
    ASSERT_TRUE(in.Dates(dates).ok());
  }
  EXPECT_EQ(dates.modification, (platform::FileTime{1234567890, 123456789}));

  LongBinaryStream out = LongBinaryStream::CreateNew(FolderItem(tmp / "copy"));
  // The dates are set while the new stream is still open, and they must survive its Close.
  ASSERT_TRUE(out.SetDates(dates).ok());
  ASSERT_TRUE(out.Close().ok());
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

// creation is filled from statx's birth time only when the file system reports one (STATX_BTIME
// set in the returned mask), and must then match it to the nanosecond; otherwise it stays empty.
TEST(LongBinaryStream, CreationDateIsTheBirthTimeOrNone) {
  tmtest::TempFolder tmp;
  const std::string path = tmp.WriteFile("f", "x");
  struct statx stx {};
  ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx), 0);
  platform::FileDates dates;
  ASSERT_TRUE(LongBinaryStream::OpenForReading(FolderItem(path)).Dates(dates).ok());
  if ((stx.stx_mask & STATX_BTIME) != 0) {
    ASSERT_TRUE(dates.creation.has_value());
    EXPECT_EQ(*dates.creation, (platform::FileTime{stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec}));
    // CreationDate must give the same birth time, compared in whole seconds.
    EXPECT_EQ(FolderItem(path).CreationDate()->TotalSeconds(), stx.stx_btime.tv_sec);
  } else {
    EXPECT_FALSE(dates.creation.has_value());
  }
  // procfs keeps no birth times: there is no date then, and none is made up.
  ASSERT_TRUE(LongBinaryStream::OpenForReading(FolderItem("/proc/self/stat")).Dates(dates).ok());
  EXPECT_FALSE(dates.creation.has_value());
  EXPECT_FALSE(FolderItem("/proc/self/stat").CreationDate().has_value());
}

}  // namespace
