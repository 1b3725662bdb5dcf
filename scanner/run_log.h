// The run log "Log.txt" of one scan run: header, one eight-line record per copy, footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/copy_file.h"
#include "platform/date.h"
#include "platform/folder_item.h"
#include "platform/status.h"
#include "platform/text_output_stream.h"

namespace scanner {

// Every line is handed to the OS as soon as it is written, so a run that ends abruptly leaves in
// the file every line it got to. After the first line that cannot be written nothing more is
// written, so the file never holds a record with a line missing from its middle. Names, paths and
// reasons are written through EscapeLogText, so a record always has exactly eight lines.
class RunLog {
 public:
  // Creates "Log.txt" in the run folder. It is never made over an existing entry of that name, so
  // an earlier run's log cannot be emptied; when it cannot be made, IsOpen() is false and status()
  // says why.
  static RunLog Create(const platform::FolderItem& run_folder);

  RunLog(RunLog&&) noexcept = default;
  RunLog& operator=(RunLog&&) noexcept = default;

  bool IsOpen() const { return stream_.IsOpen(); }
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
  platform::Status WriteRecord(const platform::FolderItem& source, const platform::FolderItem& copy,
                               const std::optional<platform::Date>& source_created,
                               const gKestraneGlobals1::CopyResult& copy_result, std::string_view md5,
                               std::string_view sha1, std::string_view sha256);
  // One line, "Ended early - <reason>", for a run that could not go on to its last entry.
  platform::Status WriteEndedEarly(std::string_view reason);
  // Footer: "Start - <long time of start_time>" and "Completed - <long time of end>".
  platform::Status WriteFooter(const platform::Date& start_time, const platform::Date& end);
  // Closes the file and gives the close's own result; status() keeps any earlier failure.
  platform::Status Close();

 private:
  RunLog() = default;
  platform::Status WriteLine(std::string_view line);

  platform::TextOutputStream stream_;
  platform::Status status_;
};

}  // namespace scanner
