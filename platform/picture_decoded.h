// The Picture that the file openers give: a decoder's header and its rows, decoded on demand.
#pragma once

#include <memory>

#include "platform/picture.h"
#include "platform/picture_decoder.h"
#include "platform/picture_rows.h"

namespace platform {

class DecodedPicture : public Picture {
 public:
  // decoder has read a header with a width and a height of at least 1; stop asks the file it
  // reads, so it stays valid as long as the decoder does.
  DecodedPicture(std::unique_ptr<PictureDecoder> decoder, const FileVersion& examined, StopSignal stop = {})
      : rows_(std::move(decoder), std::move(stop)), examined_(examined) {}

  std::int32_t Width() const override { return rows_.Width(); }
  std::int32_t Height() const override { return rows_.Height(); }
  platform::RGBSurface& RGBSurface() override { return rows_; }
  void ExpectRows(std::int32_t rows) override { rows_.ExpectRows(rows); }
  std::optional<NoPicture> PassedOver() const override { return rows_.PassedOver(); }
  QImage FullImage() override { return rows_.FullImage(); }
  bool Interrupted() const override { return rows_.Interrupted(); }
  int ReadError() const override { return rows_.ReadError(); }
  std::optional<FileVersion> Examined() const override { return examined_; }

  std::int32_t DecodedRows() const { return rows_.DecodedRows(); }

 private:
  PictureRows rows_;
  FileVersion examined_;
};

}  // namespace platform
