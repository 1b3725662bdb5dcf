// Rows of a JPEG file through libjpeg-turbo, decoded one at a time as they are asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/picture_decoder.h"
#include "platform/picture_file.h"

namespace platform {

class JpegDecoder : public PictureDecoder {
 public:
  // Reads the header, and walks the markers for the scans and their coded data; none when
  // libjpeg-turbo rejects the header or its colours cannot be shown. A file of several scans whose
  // scans or coded data would pass kMaxPictureWork, or that holds more scans than libjpeg-turbo
  // advises for files from outside, is refused here, before any scan is decoded.
  static Opened<std::unique_ptr<JpegDecoder>> Open(std::unique_ptr<PictureFile> file);
  ~JpegDecoder() override;

  std::int32_t Width() const override;
  std::int32_t Height() const override;
  std::int64_t WorkingBytes() const override { return working_bytes_; }
  // A row that depends on data past the end of the file, or on data the entropy decoder had to
  // guess (libjpeg-turbo fills it with zeros and only warns), ends the rows, so a damaged file
  // never shows made-up pixels.
  bool NextRow(std::uint32_t* row) override;
  // The coded data of the scans, weighed by its coding, the scans of a file of several, and every row.
  std::int64_t WholeWork() const override;
  // A file of several scans that libjpeg-turbo reads otherwise than they were weighed, and whose
  // scans then pass the budget, gives no row: its scans are read before its first row, and the
  // budget is checked again before each one is decoded.
  std::optional<NoPicture> PassedOver() const override;
  bool Interrupted() const override;
  int ReadError() const override;

  struct Session;  // libjpeg-turbo's state, defined in the source

 private:
  explicit JpegDecoder(std::unique_ptr<Session> session);

  std::unique_ptr<Session> session_;
  std::int64_t working_bytes_ = 0;
  std::vector<std::uint8_t> cmyk_row_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace platform
