// A picture opened from a file: its size from the header, pixels decoded when first needed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>

#include "platform/file_version.h"
#include "platform/opened.h"
#include "platform/rgb_surface.h"
#include "platform/source_file.h"
#include "platform/stop_signal.h"

namespace platform {

class FolderItem;

// The most memory that one picture may take while it is read: 256 MiB for the decoded rows (4
// bytes a pixel) together with what the decoder needs beside them, chiefly the library's row
// buffers, which grow with the width, and for a progressive JPEG or a format that Qt decodes
// whole, a whole-picture buffer. A header may claim far more than the file holds, so rows past
// what fits are never stored, and a full decode that does not fit is refused: a picture a little
// smaller than 8192 x 8192 is the largest that decodes whole.
inline constexpr std::int64_t kMaxDecodedPictureBytes = std::int64_t{256} << 20;

// The most work that examining one picture may take, for the work that a small file can make
// grow far past its size: the pixels inflated in every reading of an interlaced PNG, the
// coefficient blocks gone through in every scan of a JPEG of several scans, and the pixels a Qt
// reader decodes. Each decoder weighs its own work in these units, so that the costliest picture
// within the budget is examined in about a second. A browser's preview is a few hundred kilobytes
// and at most a few thousand pixels a side and takes a small part of it, so the budget costs
// ordinary pictures nothing, while a picture made to keep the decoder busy for minutes is passed
// over.
inline constexpr std::int64_t kMaxPictureWork = std::int64_t{1} << 28;

// Used by one thread at a time; pixel reads may decode more rows.
class Picture {
 public:
  virtual ~Picture() = default;

  // From the file's header, so they are known before any pixel is decoded.
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // Reads only the rows that the pixels asked for need.
  virtual platform::RGBSurface& RGBSurface() = 0;

  // Says that the pixel reads to come lie in the top `rows` rows. A picture whose rows are final
  // only once all its data has been read (an interlaced PNG) then decodes them all in one reading.
  // When they cannot all be kept within kMaxDecodedPictureBytes, the picture is passed over: no
  // row that is not decoded yet ever will be, and their pixels read as undecoded
  // (RGBSurface::kOutsideColour), so the classification finds no label in them.
  virtual void ExpectRows(std::int32_t /*rows*/) {}

  // Why rows that were asked for were given up on, when it was for kMaxDecodedPictureBytes or
  // kMaxPictureWork and could only be found once decoding had begun (a picture whose header
  // already tells is refused when it is opened): a refusal (NoPicture::kTooCostly) whose reason
  // names the picture's size and what makes it costly. Unless a label was found in the rows that
  // were decoded, the picture was not examined, and whoever reports on it must say so. A full
  // image that would not fit kMaxDecodedPictureBytes is refused before any row is asked for, and
  // does not count.
  // Or, when a pixel was asked for of a row that its data never gave (damaged or cut short data, or
  // a reader that failed after the picture opened), and neither a stop nor a failed read says why:
  // NoPicture::kUnreadable, naming the row where the data gave out. Pixels of rows that did decode,
  // and pixels outside the picture, never count.
  virtual std::optional<NoPicture> PassedOver() const { return std::nullopt; }

  // The whole picture, for display (RGB32, alpha dropped). Rows that damaged data left undecoded
  // are black. A null image when the whole picture does not fit in kMaxDecodedPictureBytes, when
  // decoding all of it would take more than kMaxPictureWork (told before any more is decoded),
  // when no row decodes, or when the stop signal cut the decoding short: a picture shown is never
  // one that was left half done on purpose.
  virtual QImage FullImage() = 0;

  // True once decoding was cut short by the stop signal given when the picture was opened, also
  // while FullImage decodes. The rows it did not reach read as undecoded (opaque black), so
  // whatever was read from the picture may be incomplete and is best discarded. A picture held in
  // memory is never cut short.
  virtual bool Interrupted() const { return false; }

  // The errno of a read of the picture's file that failed (an I/O error), or 0. Such a picture
  // was not read whole, so "no label" says nothing about the file.
  virtual int ReadError() const { return 0; }

  // The file the pixels are read from, as it was when it was opened: which file it is, its
  // length and its times. None for a picture held in memory.
  virtual std::optional<FileVersion> Examined() const { return std::nullopt; }
};

// A picture opened from a file, or why the file gave none.
using PictureOpen = Opened<std::shared_ptr<Picture>>;

// Decodes a JPEG file through libjpeg-turbo. None when the file is not a regular file, cannot be
// read, or does not begin with a JPEG header that libjpeg-turbo accepts (a PNG, for one).
// The decoders ask stop between rows, before each block of data they read and between the scans
// of a progressive file, so a raised stop ends a decode soon after; none when it is raised
// before the header has been read. A Qt reader that decodes from data it has already read
// (WebP, and TIFF a strip or tile at a time) finishes that decode first: within kMaxPictureWork,
// about a second.
PictureOpen OpenAsJPEGMBS(const FolderItem& item, StopSignal stop = {});
// The same from a file already open: its pixels are read through its descriptor alone.
PictureOpen OpenAsJPEGMBS(std::shared_ptr<const SourceFile> file, StopSignal stop = {});
// A file already open decoded as FolderItem::OpenAsPicture decodes it, through its descriptor alone.
PictureOpen OpenAsPicture(std::shared_ptr<const SourceFile> file, StopSignal stop = {});

}  // namespace platform
