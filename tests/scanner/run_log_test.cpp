// The run log: whole files byte for byte, failed copies, and names that hold control characters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <QDateTime>
#include <QTimeZone>

#include "platform/date.h"
#include "platform/folder_item.h"
#include "scanner/run_log.h"
#include "scanner/run_log_escape.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Date;
using platform::FolderItem;
using scanner::RunLog;

// Returns the raw digest bytes, not hexadecimal: size is whatever EVP_Digest reports, such as 16
// for MD5, 20 for SHA-1 and 32 for SHA-256. The log turns these bytes into the upper-case
// hexadecimal that the constants below spell out.
std::string Digest(const EVP_MD* md, const std::string& bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, md, nullptr);
  return std::string(reinterpret_cast<const char*>(out), size);
}

// The standard digests of "abc" (RFC 1321, FIPS 180-2) in the log's upper-case hexadecimal.
constexpr const char* kMd5Abc = "900150983CD24FB0D6963F7D28E17F72";
constexpr const char* kSha1Abc = "A9993E364706816ABA3E25717850C26C9CD0D89D";
constexpr const char* kSha256Abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// Every Date in these tests falls on one fixed day, so the header and footer lines differ only in
// hour, minute and second. The QDateTime carries no time zone, so it is read as local time.
Date At(int hour, int minute, int second) {
  return Date(QDateTime(QDate(2024, 2, 29), QTime(hour, minute, second)));
}

// Splits on '\n' and drops the separators. A final newline adds no empty element, but a blank line
// before it does: "a\n\n" gives {"a", ""}. This is why a record's closing blank line counts as one
// of its lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));  // an unterminated last line
  return lines;
}

// run_ is declared before run_folder_, so its folder exists before run_folder_ is built from its
// path. start_ feeds the header while start_time_ feeds the footer's "Start" line, one second
// later, so a mix-up between the two shows in the text.
class RunLogTest : public testing::Test {
 protected:
  tmtest::TempFolder run_;
  tmtest::TempFolder source_;
  const FolderItem run_folder_{run_.path()};
  const Date start_ = At(9, 5, 1);
  const Date start_time_ = At(9, 5, 2);
  const Date end_ = At(9, 7, 30);

  std::string LogText() const { return tmtest::ReadFile(run_ / "Log.txt"); }
  // The header is four lines: the long date, the long time, the home folder name and the
  // "Preparing" count.
  std::string Header(int count) const {
    return start_.LongDate() + "\n" + start_.LongTime() + "\n" + "examiner\n" + "Preparing to process " +
           std::to_string(count) + " items.\n";
  }
  std::string Footer() const {
    return "Start - " + start_time_.LongTime() + "\nCompleted - " + end_.LongTime() + "\n";
  }
};

// No records: 4 header lines plus 2 footer lines.
TEST_F(RunLogTest, ARunWithoutMatchesHasSixLines) {
  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.IsOpen()) << log.status().message();
  EXPECT_TRUE(log.WriteHeaderStart(start_, "examiner").ok());
  EXPECT_TRUE(log.WritePreparing(0).ok());
  EXPECT_TRUE(log.WriteFooter(start_time_, end_).ok());
  EXPECT_TRUE(log.Close().ok());

  EXPECT_EQ(LogText(), Header(0) + Footer());
  EXPECT_EQ(Lines(LogText()).size(), 6u);
}

// Each record is 8 lines: the name, Source, Destination, Created, three digests and a blank line.
// So 4 + 3 × 8 + 2 = 30.
TEST_F(RunLogTest, ARunWithThreeMatchesHasThirtyLines) {
  const std::string md5 = Digest(EVP_md5(), "abc");
  const std::string sha1 = Digest(EVP_sha1(), "abc");
  const std::string sha256 = Digest(EVP_sha256(), "abc");
  const Date created = At(8, 0, 0);
  const char* names[] = {"ABC.JPEG", "preview", "b.png"};
  // The log writes the destination path as given, even one that ends in a bare point.
  const char* copies[] = {"facebook/facebook - 001.JPEG", "twitter/twitter - 002.",
                          "facebook/facebook - 003.png"};

  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.WriteHeaderStart(start_, "examiner").ok());
  ASSERT_TRUE(log.WritePreparing(312).ok());
  std::string expected = Header(312);
  for (int i = 0; i < 3; ++i) {
    const FolderItem source(source_ / names[i]);
    const FolderItem copy(run_ / copies[i]);
    // The middle record's source has no recorded creation date.
    const std::optional<Date> when = i == 1 ? std::nullopt : std::optional<Date>(created);
    // The default CopyResult passed as {} stands for a copy that succeeded, so the digests are
    // written.
    ASSERT_TRUE(log.WriteRecord(source, copy, when, {}, md5, sha1, sha256).ok());
    expected +=
        std::string(names[i]) + "\n" + "Source - " + source_ / names[i] + "\n" + "Destination - " +
        run_ / copies[i] + "\n" +
        (i == 1 ? "Created\n" : "Created - " + created.LongDate() + " - " + created.LongTime() + "\n") +
        "MD5 - " + kMd5Abc + "\n" + "SHA1 - " + kSha1Abc + "\n" + "SHA256 - " + kSha256Abc + "\n\n";
  }
  ASSERT_TRUE(log.WriteFooter(start_time_, end_).ok());
  ASSERT_TRUE(log.Close().ok());

  EXPECT_EQ(LogText(), expected + Footer());
  EXPECT_EQ(Lines(LogText()).size(), 30u);
}

// The log is read while it is still open, so each line must already be on disk rather than held
// back until Close.
TEST_F(RunLogTest, EachLineIsInTheFileAsSoonAsItIsWritten) {
  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.WriteHeaderStart(start_, "examiner").ok());
  EXPECT_EQ(Lines(LogText()).size(), 3u);
  ASSERT_TRUE(log.WritePreparing(5).ok());
  EXPECT_EQ(LogText(), Header(5));
}

struct FailedCopyCase {
  bool destination_failed;
  const char* side_line;
};

// A failed record still has 8 lines. The status message with the OS text for EIO comes first, then
// a line telling which side failed, then a line saying no digests are kept.
TEST_F(RunLogTest, AFailedCopyIsRecordedAsFailedWithoutDigests) {
  const FailedCopyCase cases[] = {
      {false, "Copy failed - the source could not be read"},
      {true, "Copy failed - the copy could not be made or completed"},
  };
  for (const FailedCopyCase& c : cases) {
    tmtest::TempFolder run;
    gKestraneGlobals1::CopyResult result;
    result.status = platform::Status::FromErrno("cannot read " + source_ / "x.jpeg", EIO);
    result.destination_failed = c.destination_failed;
    // Digest strings the caller happened to hold must not be shown for a copy that failed.
    const std::string stale(16, '\x11');

    RunLog log = RunLog::Create(FolderItem(run.path()));
    ASSERT_TRUE(log.WriteRecord(FolderItem(source_ / "x.jpeg"), FolderItem(run / "google/google - 001.jpeg"),
                                std::nullopt, result, stale, stale, stale)
                    .ok());
    ASSERT_TRUE(log.Close().ok());

    const std::vector<std::string> lines = Lines(tmtest::ReadFile(run / "Log.txt"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "x.jpeg");
    EXPECT_EQ(lines[2], "Destination - " + run / "google/google - 001.jpeg");
    EXPECT_EQ(lines[4], "Copy failed - cannot read " + source_ / "x.jpeg" + ": Input/output error");
    EXPECT_EQ(lines[5], c.side_line);
    EXPECT_EQ(lines[6], "Copy failed - no digests are recorded for this entry");
    EXPECT_EQ(lines[7], "");
    EXPECT_THAT(tmtest::ReadFile(run / "Log.txt"), testing::Not(testing::HasSubstr("1111")));
  }
}

// Escaping keeps the forged "MD5 - 00" inside the name line. So lines[4] is the real MD5 line, and
// the ninth line is the Ended early line.
TEST_F(RunLogTest, ANameHoldingANewlineKeepsTheRecordAtEightLines) {
  // A real file whose name holds control characters, as an untrusted cache folder may.
  const std::string name = "evil\nMD5 - 00\r\x1b[2J.jpeg";
  source_.WriteFile(name, "abc");
  const FolderItem source(source_ / name);
  ASSERT_TRUE(source.Exists());

  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.WriteRecord(source, FolderItem(run_ / "google/google - 001.jpeg"), std::nullopt, {},
                              Digest(EVP_md5(), "abc"), Digest(EVP_sha1(), "abc"),
                              Digest(EVP_sha256(), "abc"))
                  .ok());
  ASSERT_TRUE(log.WriteEndedEarly("cannot read " + source_ / name).ok());
  ASSERT_TRUE(log.Close().ok());

  const std::vector<std::string> lines = Lines(LogText());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "evil\\nMD5 - 00\\r\\x1b[2J.jpeg");
  EXPECT_EQ(lines[1], "Source - " + source_.path() + "/evil\\nMD5 - 00\\r\\x1b[2J.jpeg");
  EXPECT_EQ(lines[3], "Created");
  EXPECT_EQ(lines[4], std::string("MD5 - ") + kMd5Abc);
  EXPECT_EQ(lines[8], "Ended early - cannot read " + source_.path() + "/evil\\nMD5 - 00\\r\\x1b[2J.jpeg");
}

// The home folder name is the header's third line, and it goes through the same escaping as names.
TEST_F(RunLogTest, TheHomeFolderNameIsEscapedToo) {
  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.WriteHeaderStart(start_, "a\nb").ok());
  EXPECT_EQ(Lines(LogText()).at(2), "a\\nb");
}

// Once Create has failed, later writes return the stored status unchanged: ENOENT and a message
// naming Log.txt.
TEST_F(RunLogTest, AMissingRunFolderIsReportedAndNothingIsWritten) {
  RunLog log = RunLog::Create(FolderItem(run_ / "gone"));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.status().os_error(), ENOENT);
  EXPECT_THAT(log.status().message(), testing::HasSubstr(run_ / "gone/Log.txt"));
  const platform::Status header = log.WriteHeaderStart(start_, "examiner");
  EXPECT_FALSE(header.ok());
  EXPECT_EQ(header.message(), log.status().message());
}

// Create refuses a Log.txt that already exists, with EEXIST, instead of truncating it. The earlier
// run's text stays byte for byte.
TEST_F(RunLogTest, AnExistingLogIsNeverEmptied) {
  run_.WriteFile("Log.txt", "an earlier run\n");
  RunLog log = RunLog::Create(run_folder_);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.status().os_error(), EEXIST);
  EXPECT_EQ(LogText(), "an earlier run\n");
}

// Writes a run's pieces until one fails: the first three header lines, the fourth, then records,
// enough of them to outgrow the room set aside for the ending several times. Gives the pieces written.
constexpr int kRecords = 30;
// The header counts as one piece of 3 lines, "preparing" as one piece of 1 line, and each record
// as one piece of 8 lines. The copy paths are never created: the log writes only their text.
std::vector<std::string> WriteRun(RunLog& log, const tmtest::TempFolder& source, const Date& start) {
  std::vector<std::string> pieces;
  if (!log.WriteHeaderStart(start, "examiner").ok()) return pieces;
  pieces.push_back("header");
  if (!log.WritePreparing(kRecords).ok()) return pieces;
  pieces.push_back("preparing");
  for (int i = 0; i < kRecords; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    if (!log.WriteRecord(FolderItem(source / name), FolderItem(source / ("copy of " + name)), std::nullopt,
                         {}, Digest(EVP_md5(), name), Digest(EVP_sha1(), name), Digest(EVP_sha256(), name))
             .ok())
      return pieces;
    pieces.push_back(name);
  }
  return pieces;
}

// A destination that fills at any byte: the log holds whole pieces, then the reason and the footer.
TEST_F(RunLogTest, ADiskThatFillsAtAnyByteLeavesWholeLinesAndTheEnding) {
  // This reference log has 4 + 30 × 8 + 2 = 246 lines. Every cut log below is compared against it
  // line by line.
  std::string whole;  // the log of the same run on a disk with room
  {
    tmtest::TempFolder run;
    RunLog log = RunLog::Create(FolderItem(run.path()));
    ASSERT_EQ(WriteRun(log, source_, start_).size(), 2u + kRecords);
    ASSERT_TRUE(log.WriteFooter(start_time_, end_).ok());
    ASSERT_TRUE(log.Close().ok());
    whole = tmtest::ReadFile(run / "Log.txt");
  }
  const std::vector<std::string> whole_lines = Lines(whole);
  ASSERT_EQ(whole_lines.size(), 4u + kRecords * 8u + 2u);
  // The room the log needs at the most for its ending: one Ended early line and two footer lines,
  // each at its maximum size.
  const std::uint64_t room_for_ending = RunLog::kMaxEndedEarlyLine + 2 * RunLog::kMaxFooterLine;

  // A step of 37 bytes makes the disk fill at many different offsets inside lines, up to 64 bytes
  // past what a full run and its ending need.
  for (std::uint64_t room = 0; room < whole.size() + room_for_ending + 64; room += 37) {
    SCOPED_TRACE("bytes left on the disk: " + std::to_string(room));
    tmtest::TempFolder run;
    tmtest::FaultyDisk disk(run.path());
    disk.SetBytesLeft(room);
    RunLog log = RunLog::Create(FolderItem(run.path()));
    // Create may refuse only when the disk is below the ending's reserve, and it must then fail
    // with ENOSPC and leave no Log.txt.
    if (!log.IsOpen()) {
      EXPECT_LT(room, room_for_ending) << "only a disk without room for the ending refuses the log";
      EXPECT_EQ(log.status().os_error(), ENOSPC);
      EXPECT_FALSE(FolderItem(run / "Log.txt").Exists()) << "no log that could not hold its ending";
      continue;
    }
    const std::size_t written = WriteRun(log, source_, start_).size();
    const bool full = written < 2u + kRecords;
    // Even after the disk has filled, the footer must succeed, because its room was set aside when
    // the log was opened.
    EXPECT_TRUE(log.WriteFooter(start_time_, end_).ok());
    EXPECT_TRUE(log.Close().ok());

    const std::string text = tmtest::ReadFile(run / "Log.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no line is cut short";
    const std::vector<std::string> lines = Lines(text);
    // The expected body length comes from the pieces written: 0 pieces give 0 lines, 1 gives 3,
    // and n ≥ 2 gives 4 + (n − 2) × 8. For example, 5 pieces give 28 lines.
    const std::size_t body = written == 0 ? 0 : written == 1 ? 3 : 4 + (written - 2) * 8;
    // After the body comes the Ended early line, but only if the disk filled, and then the 2
    // footer lines.
    ASSERT_EQ(lines.size(), body + (full ? 1u : 0u) + 2u);
    for (std::size_t i = 0; i < body; ++i) EXPECT_EQ(lines[i], whole_lines[i]) << "line " << i;
    if (full) {
      EXPECT_THAT(lines[body], testing::StartsWith("Ended early - the run log cannot be written: "));
      EXPECT_THAT(lines[body], testing::HasSubstr("No space left on device"));
    }
    EXPECT_EQ(lines[lines.size() - 2], whole_lines[whole_lines.size() - 2]);
    EXPECT_EQ(lines.back(), whole_lines.back());
  }
}

// A log that cannot be written at all any more (I/O error, read-only) keeps only whole pieces and
// says so to its caller; its reason cannot reach the file, so the caller must tell the user.
TEST_F(RunLogTest, ALogThatFailsAfterSomePiecesKeepsThemWholeAndReportsTheFailure) {
  // For write failures the test expects exactly "after" pieces, for example 4: the header,
  // "preparing" and two records. For sync and truncate failures all 32 pieces are written, and the
  // error appears only in the footer or Close status.
  const struct {
    const char* what;
    tmtest::FaultyDisk::Call call;
    int err;
    int after;
  } cases[] = {
      {"writes fail after the header", tmtest::FaultyDisk::Call::kWrite, EIO, 2},
      {"the disk turns read-only after two records", tmtest::FaultyDisk::Call::kWrite, EROFS, 4},
      {"the flush fails", tmtest::FaultyDisk::Call::kSync, EIO, 0},
      {"trimming fails", tmtest::FaultyDisk::Call::kTruncate, EIO, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmtest::TempFolder run;
    tmtest::FaultyDisk disk(run.path());
    disk.FailCall(c.call, c.err, c.after);
    RunLog log = RunLog::Create(FolderItem(run.path()));
    ASSERT_TRUE(log.IsOpen());
    const std::size_t written = WriteRun(log, source_, start_).size();
    const platform::Status footer = log.WriteFooter(start_time_, end_);
    const platform::Status closed = log.Close();
    // At least one of WriteFooter and Close must fail, and log.status() must carry the injected
    // errno.
    EXPECT_FALSE(footer.ok() && closed.ok()) << "the failure must reach the caller";
    EXPECT_EQ(log.status().os_error(), c.err);
    const std::string text = tmtest::ReadFile(run / "Log.txt");
    if (c.call == tmtest::FaultyDisk::Call::kWrite) {
      EXPECT_EQ(written, static_cast<std::size_t>(c.after));
      EXPECT_TRUE(text.empty() || text.back() == '\n');
      // When writes fail, the reason cannot be written, so no footer may appear either. Whatever
      // reached the file still ends on a newline.
      EXPECT_THAT(text, testing::Not(testing::HasSubstr("Completed"))) << "no footer without its reason";
    } else {
      EXPECT_EQ(written, 2u + kRecords);
      EXPECT_THAT(Lines(text).back(), testing::StartsWith("Completed - "));
    }
  }
}

// The 10000 x's push the é past the limit, so the cut line ends "x..." and stays under
// kMaxEndedEarlyLine. The footer still follows, making 3 lines in all.
TEST_F(RunLogTest, AReasonTooLongForTheRoomIsCutAndTheFooterStillFollows) {
  RunLog log = RunLog::Create(run_folder_);
  ASSERT_TRUE(log.WriteEndedEarly("cannot write " + std::string(10000, 'x') + "\xC3\xA9").ok());
  ASSERT_TRUE(log.WriteFooter(start_time_, end_).ok());
  ASSERT_TRUE(log.Close().ok());
  const std::vector<std::string> lines = Lines(LogText());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_LT(lines[0].size(), RunLog::kMaxEndedEarlyLine);
  EXPECT_THAT(lines[0], testing::StartsWith("Ended early - cannot write xxx"));
  EXPECT_THAT(lines[0], testing::EndsWith("x..."));
  EXPECT_THAT(lines[2], testing::StartsWith("Completed - "));
}

// Wherever the room ends, a cut reason still decodes: no escape or character is left in pieces.
TEST_F(RunLogTest, AReasonIsCutOnlyBetweenWholeEscapesAndCharacters) {
  const std::string atoms[] = {"\x01", "\xc3\xa9", "\xc2\x85", "\\", "\xff", "\n", "y"};
  // Shifts of 0 to 5 bytes move every boundary, so the limit lands at every offset within the
  // widest escapes.
  for (std::size_t shift = 0; shift < 6; ++shift) {
    SCOPED_TRACE(shift);
    std::string reason(shift, 'x');
    std::set<std::size_t> boundaries;  // where a whole unit of the written line ends
    // "written" counts bytes of the escaped line, starting after the 14-byte "Ended early - "
    // prefix and the shift's x's.
    std::size_t written = std::string("Ended early - ").size() + shift;
    // Atoms are added until the escaped line is twice the limit, so a cut is certain.
    for (std::size_t i = 0; written < 2 * RunLog::kMaxEndedEarlyLine; ++i) {
      const std::string& atom = atoms[i % std::size(atoms)];
      reason += atom;
      written += scanner::EscapeLogText(atom).size();
      boundaries.insert(written);
    }
    tmtest::TempFolder run;
    RunLog log = RunLog::Create(FolderItem(run.path()));
    ASSERT_TRUE(log.WriteEndedEarly(reason).ok());
    ASSERT_TRUE(log.Close().ok());
    const std::string line = Lines(tmtest::ReadFile(run / "Log.txt")).at(0);
    ASSERT_THAT(line, testing::EndsWith("..."));
    EXPECT_LT(line.size(), RunLog::kMaxEndedEarlyLine);
    // Without its "...", the cut line must end exactly where some whole atom ended.
    EXPECT_EQ(boundaries.count(line.size() - 3), 1u) << line.substr(line.size() - 12);
  }
}

// " -> " in a Source line means a link and its target, whatever the names hold; and bytes that are
// not UTF-8 do not make the log something other than UTF-8.
TEST_F(RunLogTest, OnlyALinkGivesTheSourceLineAnArrow) {
  // A name's "->" is escaped, and only a real link target adds an unescaped " -> " before the
  // target path. Bad bytes in a name are escaped one by one.
  const struct {
    std::string name;
    std::optional<std::string> link_target;
    std::string source_line_end;
  } cases[] = {
      {"a -> b.png", std::nullopt, "/a -\\x3e b.png"},
      {"x ->", std::string("/t/-> y.png"), "/x -\\x3e -> /t/-\\x3e y.png"},
      {"bad\xff\xc3.png", std::nullopt, "/bad\\xff\\xc3.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source_line_end);
    tmtest::TempFolder run;
    RunLog log = RunLog::Create(FolderItem(run.path()));
    ASSERT_TRUE(log.WriteRecord(FolderItem(source_ / c.name), FolderItem(run / "google/google - 001.png"),
                                std::nullopt, {}, "m", "s", "t", c.link_target)
                    .ok());
    ASSERT_TRUE(log.Close().ok());
    const std::vector<std::string> lines = Lines(tmtest::ReadFile(run / "Log.txt"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "Source - " + source_.path() + c.source_line_end);
    std::size_t arrows = 0;
    // Counts occurrences of " -> " by moving one byte past each match. Exactly one must appear
    // with a link, and none without.
    for (std::size_t at = 0; (at = lines[1].find(" -> ", at)) != std::string::npos; ++at) ++arrows;
    EXPECT_EQ(arrows, c.link_target ? 1u : 0u);
  }
}

}  // namespace
