// Writing the run log line by line.
#include "scanner/run_log.h"

#include <string>

#include "common/language_strings.h"
#include "common/str_helpers.h"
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

}  // namespace

RunLog RunLog::Create(const platform::FolderItem& run_folder) {
  RunLog log;
  const std::optional<platform::FolderItem> file = run_folder.Child(kLogFileName);
  if (!file) {
    log.status_ = platform::Status::Fail("cannot name the run log in " + run_folder.AbsolutePath());
    return log;
  }
  log.stream_ =
      platform::TextOutputStream::Open(file->AbsolutePath(), platform::TextOutputStream::Mode::kCreateNew);
  log.status_ = log.stream_.status();
  return log;
}

platform::Status RunLog::WriteLine(std::string_view line) {
  if (!status_.ok()) return status_;
  status_ = stream_.WriteLine(line);
  return status_;
}

platform::Status RunLog::WriteHeaderStart(const platform::Date& start, std::string_view home_name) {
  if (auto s = WriteLine(start.LongDate()); !s.ok()) return s;
  if (auto s = WriteLine(start.LongTime()); !s.ok()) return s;
  return WriteLine(EscapeLogText(home_name));
}

platform::Status RunLog::WritePreparing(std::int32_t entry_count) {
  const std::string count = std::to_string(entry_count);
  return WriteLine(ls::FillPlaceholders(ls::kCaption_PreparingToProcess88Items(), {{"88", count}}));
}

platform::Status RunLog::WriteRecord(const platform::FolderItem& source, const platform::FolderItem& copy,
                                     const std::optional<platform::Date>& source_created,
                                     const gKestraneGlobals1::CopyResult& copy_result, std::string_view md5,
                                     std::string_view sha1, std::string_view sha256) {
  std::string created;
  if (source_created) created = Str_Hyphenate(source_created->LongDate(), source_created->LongTime());

  if (auto s = WriteLine(EscapeLogText(source.Name())); !s.ok()) return s;
  if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_Source(), EscapeLogText(source.AbsolutePath()))); !s.ok())
    return s;
  if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_Destination(), EscapeLogText(copy.AbsolutePath())));
      !s.ok())
    return s;
  if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_Created(), created)); !s.ok()) return s;

  if (!copy_result.ok()) {
    if (auto s = WriteLine(Str_Hyphenate(kCopyFailed, EscapeLogText(copy_result.status.message()))); !s.ok())
      return s;
    const std::string_view side = copy_result.destination_failed ? kFailedAtDestination : kFailedAtSource;
    if (auto s = WriteLine(Str_Hyphenate(kCopyFailed, side)); !s.ok()) return s;
    if (auto s = WriteLine(Str_Hyphenate(kCopyFailed, kNoDigests)); !s.ok()) return s;
  } else {
    if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_MD5(), Str_StringToHex(md5))); !s.ok()) return s;
    if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_SHA1(), Str_StringToHex(sha1))); !s.ok()) return s;
    if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_SHA2(), Str_StringToHex(sha256))); !s.ok()) return s;
  }
  return WriteLine("");
}

platform::Status RunLog::WriteEndedEarly(std::string_view reason) {
  return WriteLine(Str_Hyphenate(kEndedEarly, EscapeLogText(reason)));
}

platform::Status RunLog::WriteFooter(const platform::Date& start_time, const platform::Date& end) {
  if (auto s = WriteLine(Str_Hyphenate(ls::kCaption_Start(), start_time.LongTime())); !s.ok()) return s;
  return WriteLine(Str_Hyphenate(ls::kCaption_Completed(), end.LongTime()));
}

platform::Status RunLog::Close() {
  const platform::Status closed = stream_.Close();
  if (status_.ok() && !closed.ok()) status_ = closed;
  return closed;
}

}  // namespace scanner
