// The decoded rows of one picture, taken from its decoder only as far down as a pixel needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>

#include "platform/picture_decoder.h"
#include "platform/rgb_surface.h"
#include "platform/stop_signal.h"

namespace platform {

class PictureRows : public RGBSurface {
 public:
  // stop is asked before every row, for a decoder that does not ask it as it goes (one that
  // decodes the whole picture in its first row); it need only answer while the decoder lives.
  explicit PictureRows(std::unique_ptr<PictureDecoder> decoder, StopSignal stop = {});

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  std::uint32_t Pixel(std::int32_t x, std::int32_t y) override;
  QImage FullImage();
  void ExpectRows(std::int32_t rows);
  bool Interrupted() const;
  int ReadError() const;
  std::optional<NoPicture> PassedOver() const {
    return passed_over_ ? passed_over_ : rows_lost_ ? rows_lost_ : made_up_;
  }

  // Rows decoded so far; what a pixel read or a full decode has cost.
  std::int32_t DecodedRows() const { return decoded_; }

 private:
  // The row's words, decoding down to it first; null when it cannot be had.
  const std::uint32_t* Row(std::int32_t y);
  void DecodeThrough(std::int32_t y);
  bool Reserve(std::int64_t rows);
  // Asks the stop signal; once it is raised, ends the decoding and says so.
  bool StopAsked();
  void StopDecoding();
  // Notes that rows asked for lie past what kMaxDecodedPictureBytes lets be kept.
  // Gives up for the memory that keeping `rows` rows would take.
  void PassOver(std::int32_t rows);
  // Notes that the row of a pixel asked for will never decode, when no stop, failed read or cost
  // says why already.
  void NoteRowLost(std::int32_t y);

  std::unique_ptr<PictureDecoder> decoder_;  // released once no more rows will come
  StopSignal stop_;                          // released with the decoder
  std::int32_t width_;
  std::int32_t height_;
  std::int64_t working_bytes_ = 0;       // the decoder's own memory
  std::optional<NoPicture> rows_ended_;  // why the decoder's rows ended, when it could tell
  std::int64_t budget_rows_;  // rows that fit in kMaxDecodedPictureBytes beside the decoder's own memory
  std::int32_t row_limit_;    // the most rows ever kept: budget_rows_, or the height
  std::int32_t expected_ = 0;
  std::int32_t decoded_ = 0;
  bool interrupted_ = false;
  int read_error_ = 0;
  std::optional<NoPicture> passed_over_;
  std::optional<NoPicture> rows_lost_;  // pixels were asked for of rows that the data did not give
  std::optional<NoPicture> made_up_;    // the file is known to lack some of the data its rows come from
  std::vector<std::uint32_t> words_;    // decoded_ rows, width_ words each
  QImage full_;                         // after FullImage the rows live here, shared with the caller's copy
};

}  // namespace platform
