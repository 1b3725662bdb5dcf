// The run log "Log.txt" of one scan run: header, one eight-line record per copy, footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/copy_file.h"
#include "platform/date.h"
#include "platform/folder_item.h"
#include "platform/reserved_log_file.h"
#include "platform/status.h"

namespace scanner {

// Every line is handed to the OS as soon as it is written, so a run that ends abruptly leaves in
// the file every line it got to. The header's first three lines and each record are written as
// one piece: a piece lands whole or not at all, so a record is never cut short. After the first
// piece that cannot be written no other piece is written, but the ending (the "Ended early" line
// and the footer) still is: room for the longest ending is set aside on the disk from the start,
// so a destination that fills up cannot take it away. Names, paths and reasons are written through
// EscapeLogText, so a record always has exactly eight lines.
class RunLog {
 public:
  // Creates "Log.txt" in the run folder. It is never made over an existing entry of that name, so
  // an earlier run's log cannot be emptied; when it cannot be made, IsOpen() is false and status()
  // says why.
  static RunLog Create(const platform::FolderItem& run_folder);

  RunLog(RunLog&&) noexcept = default;
  RunLog& operator=(RunLog&&) noexcept = default;

  bool IsOpen() const { return file_.IsOpen(); }
  // Why the log could not be made, or its first failed write; ok while everything has been written.
  const platform::Status& status() const { return status_; }

  // Header lines 1-3: the start's long date, its long time, and the name of the user's home folder.
  platform::Status WriteHeaderStart(const platform::Date& start, std::string_view home_name);
  // Header line 4: "Preparing to process <entry_count> items."
  platform::Status WritePreparing(std::int32_t entry_count);
  // The eight lines of one copy: source name, source path, copy path, the source's creation date
  // ("Created" alone where the file system keeps none), then the three digests in hexadecimal. A
  // copy that failed gets, in place of the digests, three "Copy failed" lines with the reason and
  // the side that failed, so no digest is ever shown for bytes that were not all written.
  // A source that is a symbolic link has its Source line read "Source - <link> -> <target>", so the
  // log never claims that a file from elsewhere lay in the source folder. A copy that did not keep
  // the source's dates is followed, in the same piece, by "Dates not kept - <copy>: <reason>".
  platform::Status WriteRecord(const platform::FolderItem& source, const platform::FolderItem& copy,
                               const std::optional<platform::Date>& source_created,
                               const gKestraneGlobals1::CopyResult& copy_result, std::string_view md5,
                               std::string_view sha1, std::string_view sha256,
                               const std::optional<std::string>& link_target = std::nullopt);
  // One line, between records, for an entry that could not be examined at all:
  // "Not read - <path>: <reason>".
  platform::Status WriteNotRead(const platform::FolderItem& entry, std::string_view reason);
  // The ending, written out of the room set aside for it, even after a failed piece.
  // One line, "Ended early - <reason>", for a run that could not go on to its last entry. A reason
  // too long for the room is cut, and says so with a final "...".
  platform::Status WriteEndedEarly(std::string_view reason);
  // Footer: "Start - <long time of start_time>" and "Completed - <long time of end>". When a piece
  // was lost and no "Ended early" line was written, one giving that failure comes first.
  platform::Status WriteFooter(const platform::Date& start_time, const platform::Date& end);
  // Trims the file to what was written, puts it and the run folder's entries on stable storage and
  // closes it. Gives the first failure of these; status() keeps any earlier failure.
  platform::Status Close();

  // The longest "Ended early" line and the longest footer line, end of line included.
  static constexpr std::size_t kMaxEndedEarlyLine = 2048;
  static constexpr std::size_t kMaxFooterLine = 512;

 private:
  RunLog() = default;
  platform::Status WritePiece(std::string_view piece);
  platform::Status WriteEndingLine(std::string_view line, std::size_t max_bytes);

  platform::ReservedLogFile file_;
  std::string run_folder_;
  platform::Status status_;
  platform::Status ending_status_;
  bool ended_early_written_ = false;
};

}  // namespace scanner
