// The source of a picture's rows, from the top down, as a decoder produces them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/opened.h"

namespace platform {

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;

  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // The most memory the decoder takes besides the rows it hands out, known from the header: the
  // library's own buffers, which grow with the width, and a whole-picture buffer where the format
  // needs one. It counts against kMaxDecodedPictureBytes together with the rows kept.
  virtual std::int64_t WorkingBytes() const = 0;

  // True when no row is final before the data has been read to its end (an interlaced PNG), so
  // each call to NextRows costs a reading of the whole data: ask for every row needed at once.
  virtual bool RowsComeInReadings() const { return false; }

  // Writes the next row as Width() words in QImage's RGB32 layout (0xFFRRGGBB in native order).
  // False when the row cannot be had (damaged or missing data, or a stop); no row follows after that.
  virtual bool NextRow(std::uint32_t* row) = 0;

  // The next count rows, one after another from rows. Gives how many were written; fewer than
  // count when the rest cannot be had, and no row follows after that.
  virtual std::int32_t NextRows(std::uint32_t* rows, std::int32_t count) {
    const auto width = static_cast<std::size_t>(Width());
    std::int32_t written = 0;
    while (written < count && NextRow(rows + static_cast<std::size_t>(written) * width)) ++written;
    return written;
  }

  // The work, in kMaxPictureWork's units, of decoding every row of the picture, with all the
  // decoder must do before its first row: what a whole-picture decode costs. 0 for a decoder that
  // weighs each of its readings against the budget itself, or that was weighed when it was opened.
  virtual std::int64_t WholeWork() const { return 0; }

  // Why the rows ended early, when it was because going on would pass kMaxPictureWork or
  // kMaxDecodedPictureBytes and the header could not tell so beforehand.
  virtual std::optional<NoPicture> PassedOver() const { return std::nullopt; }

  // Why the rows ended before the last, when the decoder knows better than "damaged or cut short":
  // a reason for a Not read line.
  virtual std::optional<NoPicture> WhyRowsEnded() const { return std::nullopt; }

  // Why the rows it gives may not all come from the file, when the file is known when it is opened
  // to end inside the data they are decoded from and its reader makes up what is missing without
  // telling which rows those are: a reason for a Not read line, unless a label was found anyway.
  virtual std::optional<NoPicture> MadeUpRows() const { return std::nullopt; }

  // True once the stop signal given to the file cut the decoding short.
  virtual bool Interrupted() const = 0;
  // The errno of a read of the file that failed, or 0.
  virtual int ReadError() const = 0;
};

// Figures for the reasons below, one decimal: "11.1 MB" (of a file's bytes; "1348 bytes" below a
// tenth of a megabyte), "300.0 MiB" (of memory), "36.2 million".
inline std::string Figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return text;
}
inline std::string Megabytes(std::int64_t bytes) {
  if (bytes < 100000) return std::to_string(bytes) + " bytes";
  return Figure(static_cast<double>(bytes) / 1e6, "MB");
}
inline std::string Mebibytes(std::int64_t bytes) {
  return Figure(static_cast<double>(bytes) / (1 << 20), "MiB");
}
inline std::string Millions(std::int64_t count) {
  return Figure(static_cast<double>(count) / 1e6, "million");
}
// What a decode that does not fit in memory would take: "300.0 MiB to decode, more than the 256.0
// MiB allowed".
inline std::string MemoryPast(std::int64_t bytes, std::int64_t allowed) {
  return Mebibytes(bytes) + " to decode, more than the " + Mebibytes(allowed) + " allowed";
}
// Work past the budget, as the share of it that the picture would take: "work 112% of the most allowed".
inline std::string WorkPast(std::int64_t work, std::int64_t allowed) {
  return "work " + std::to_string(work / (allowed / 100)) + "% of the most allowed";
}

// A picture refused for what examining it would cost, in words an examiner reads in the run log:
// "the picture is too large to examine (40000 x 40000, interlaced)". cost is "too large" or
// "too costly"; what, when not empty, says what makes it so.
inline NoPicture TooCostlyToExamine(std::string_view cost, std::int32_t width, std::int32_t height,
                                    std::string_view what = {}) {
  std::string reason = "the picture is " + std::string(cost) + " to examine (" + std::to_string(width) +
                       " x " + std::to_string(height);
  if (!what.empty()) reason += ", " + std::string(what);
  return NoPicture::TooCostly(reason + ")");
}

}  // namespace platform
