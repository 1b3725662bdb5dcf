// Writing the run log line by line.
#include "scanner/run_log.h"

#include <string>

#include "common/language_strings.h"
#include "common/str_helpers.h"
#include "platform/file_sync.h"
#include "scanner/run_log_escape.h"

namespace scanner {
namespace {

namespace ls = gKestraneLanguageStrings;
using gKestraneGlobals1::Str_Hyphenate;
using gKestraneGlobals1::Str_StringToHex;

constexpr std::string_view kLogFileName = "Log.txt";
constexpr std::string_view kCopyFailed = "Copy failed";
constexpr std::string_view kFailedAtSource = "the source could not be read";
constexpr std::string_view kFailedAtDestination = "the copy could not be made or completed";
constexpr std::string_view kNoDigests = "no digests are recorded for this entry";
constexpr std::string_view kEndedEarly = "Ended early";
constexpr std::string_view kNotRead = "Not read";
constexpr std::string_view kDatesNotKept = "Dates not kept";
constexpr std::size_t kEndingRoom = RunLog::kMaxEndedEarlyLine + 2 * RunLog::kMaxFooterLine;

// text, cut between whole characters and escapes so that it and its end of line take at most
// max_bytes, with "..." to show the cut.
std::string FitLine(std::string_view text, std::size_t max_bytes) {
  if (text.size() + 1 <= max_bytes) return std::string(text) + "\n";
  constexpr std::string_view kCut = "...";
  const std::size_t keep = WholeUnitsWithin(text, max_bytes - 1 - kCut.size());
  return std::string(text.substr(0, keep)) + std::string(kCut) + "\n";
}

void AddLine(std::string& piece, std::string_view line) {
  piece.append(line);
  piece.push_back('\n');
}

}  // namespace

RunLog RunLog::Create(const platform::FolderItem& run_folder) {
  RunLog log;
  const std::optional<platform::FolderItem> file = run_folder.Child(kLogFileName);
  if (!file) {
    log.status_ = platform::Status::Fail("cannot name the run log in " + run_folder.AbsolutePath());
    return log;
  }
  log.run_folder_ = run_folder.AbsolutePath();
  log.file_ = platform::ReservedLogFile::CreateNew(file->AbsolutePath(), kEndingRoom);
  log.status_ = log.file_.status();
  return log;
}

platform::Status RunLog::WritePiece(std::string_view piece) {
  if (!status_.ok()) return status_;
  status_ = file_.Append(piece);
  return status_;
}

platform::Status RunLog::WriteEndingLine(std::string_view line, std::size_t max_bytes) {
  if (!file_.IsOpen()) return status_;
  // After a lost ending line no later one may follow: a footer without the reason before it would
  // pass for a run that ended as it should.
  if (!ending_status_.ok()) return ending_status_;
  ending_status_ = file_.AppendFromReserve(FitLine(line, max_bytes));
  if (status_.ok() && !ending_status_.ok()) status_ = ending_status_;
  return ending_status_;
}

platform::Status RunLog::WriteHeaderStart(const platform::Date& start, std::string_view home_name) {
  std::string piece;
  AddLine(piece, start.LongDate());
  AddLine(piece, start.LongTime());
  AddLine(piece, EscapeLogText(home_name));
  return WritePiece(piece);
}

platform::Status RunLog::WritePreparing(std::int32_t entry_count) {
  const std::string count = std::to_string(entry_count);
  std::string piece;
  AddLine(piece, ls::FillPlaceholders(ls::kCaption_PreparingToProcess88Items(), {{"88", count}}));
  return WritePiece(piece);
}

platform::Status RunLog::WriteRecord(const platform::FolderItem& source, const platform::FolderItem& copy,
                                     const std::optional<platform::Date>& source_created,
                                     const gKestraneGlobals1::CopyResult& copy_result, std::string_view md5,
                                     std::string_view sha1, std::string_view sha256,
                                     const std::optional<std::string>& link_target) {
  std::string created;
  if (source_created) created = Str_Hyphenate(source_created->LongDate(), source_created->LongTime());

  std::string piece;
  AddLine(piece, EscapeLogText(source.Name()));
  std::string source_path = EscapeLogText(source.AbsolutePath());
  if (link_target) source_path += " -> " + EscapeLogText(*link_target);
  AddLine(piece, Str_Hyphenate(ls::kCaption_Source(), source_path));
  AddLine(piece, Str_Hyphenate(ls::kCaption_Destination(), EscapeLogText(copy.AbsolutePath())));
  AddLine(piece, Str_Hyphenate(ls::kCaption_Created(), created));
  if (!copy_result.ok()) {
    AddLine(piece, Str_Hyphenate(kCopyFailed, EscapeLogText(copy_result.status.message())));
    AddLine(piece, Str_Hyphenate(kCopyFailed,
                                 copy_result.destination_failed ? kFailedAtDestination : kFailedAtSource));
    AddLine(piece, Str_Hyphenate(kCopyFailed, kNoDigests));
  } else {
    AddLine(piece, Str_Hyphenate(ls::kCaption_MD5(), Str_StringToHex(md5)));
    AddLine(piece, Str_Hyphenate(ls::kCaption_SHA1(), Str_StringToHex(sha1)));
    AddLine(piece, Str_Hyphenate(ls::kCaption_SHA2(), Str_StringToHex(sha256)));
  }
  AddLine(piece, "");
  // In the record's own piece, so a copy with the time of the copy in place of the source's date is
  // never in the log without this line.
  if (copy_result.ok() && !copy_result.dates_status.ok())
    AddLine(piece, Str_Hyphenate(kDatesNotKept, EscapeLogText(copy.AbsolutePath()) + ": " +
                                                    EscapeLogText(copy_result.dates_status.message())));
  return WritePiece(piece);
}

platform::Status RunLog::WriteNotRead(const platform::FolderItem& entry, std::string_view reason) {
  std::string piece;
  AddLine(piece, Str_Hyphenate(kNotRead, EscapeLogText(entry.AbsolutePath()) + ": " + EscapeLogText(reason)));
  return WritePiece(piece);
}

platform::Status RunLog::WriteEndedEarly(std::string_view reason) {
  ended_early_written_ = true;
  return WriteEndingLine(Str_Hyphenate(kEndedEarly, EscapeLogText(reason)), kMaxEndedEarlyLine);
}

platform::Status RunLog::WriteFooter(const platform::Date& start_time, const platform::Date& end) {
  // A log that lost a piece did not end as it should, whether or not the caller said so.
  if (!status_.ok() && !ended_early_written_)
    if (auto s = WriteEndedEarly("the run log cannot be written: " + status_.message()); !s.ok()) return s;
  if (auto s = WriteEndingLine(Str_Hyphenate(ls::kCaption_Start(), start_time.LongTime()), kMaxFooterLine);
      !s.ok())
    return s;
  return WriteEndingLine(Str_Hyphenate(ls::kCaption_Completed(), end.LongTime()), kMaxFooterLine);
}

platform::Status RunLog::Close() {
  if (!file_.IsOpen()) return platform::Status::Ok();
  platform::Status closed = file_.Close();
  // The log's own entry, and the label folders made during the run, must survive a crash too.
  if (closed.ok()) closed = platform::SyncFolder(run_folder_);
  if (status_.ok() && !closed.ok()) status_ = closed;
  return closed;
}

}  // namespace scanner
