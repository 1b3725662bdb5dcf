// The source of a picture's rows, from the top down, as a decoder produces them.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // True once the stop signal given to the file cut the decoding short.
  virtual bool Interrupted() const = 0;
  // The errno of a read of the file that failed, or 0.
  virtual int ReadError() const = 0;
};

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
