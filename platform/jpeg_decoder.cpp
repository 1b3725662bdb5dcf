// JpegDecoder: libjpeg-turbo reading through a PictureFile, errors caught with setjmp.
#include "platform/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <optional>
#include <span>
#include <string>

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which messages exist.
#include <jerror.h>

#include "platform/jpeg_coded_data.h"
#include "platform/picture.h"

namespace platform {

// Every function that calls into libjpeg-turbo sets `jump` first and keeps no object with a
// destructor in its frame, so that error_exit can leave through longjmp.
struct JpegDecoder::Session {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  bool created = false;
  bool damaged = false;
  bool several_scans = false;  // known once the header is read
  bool over_budget = false;    // the scans would take more than kMaxPictureWork
  int scans_charged = 0;
  std::int64_t work = 0;          // of kMaxPictureWork: the scans gone through, and their entropy data
  std::int64_t entropy_work = 0;  // the part of work that the entropy data accounts for
  std::int64_t coded_bytes = 0;   // the entropy data, as the file's scans hold it
  bool coded_whole = true;        // coded_bytes counts all of it
  std::int64_t output_work = 0;   // of every row handed out
  std::unique_ptr<PictureFile> file;

  ~Session() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

namespace {

using Session = JpegDecoder::Session;

// Libjpeg-turbo's advice for untrusted files: a progressive file can hold enough tiny scans to
// keep the decoder busy for hours.
constexpr int kMaxScans = 500;
// Measured by bench_classify (in CPU time, so that a loaded machine counts less) and kept in its
// table, in units of some 3.7 ns (kMaxPictureWork of them take a second). A file of several scans
// is decoded whole before its first row, and every scan goes through every block of the components
// it holds, however few bytes it takes: 13 to 21 ns a block for a scan of one coefficient (an 8000
// x 8000 grey picture in 100 scans). A scan that refines a band of coefficients also goes through
// the band in every block: 33 to 45 ns a block for a band of 63 (a 4000 x 4000 picture in 40 such
// scans), and up to twice that beside other work in bench_classify. In tenths of a unit, a block
// scanned and a coefficient of a refined band:
constexpr std::int64_t kTenthsPerBlockScan = 50;
constexpr std::int64_t kTenthsPerRefinedCoefficient = 2;
// Each byte of entropy-coded data takes its decoding: 5.4 ns with Huffman codes in one scan (noise
// at the best quality), 40 ns in progressive scans, whose coefficients are taken a bit at a time,
// and 160 to 175 ns with arithmetic coding, progressive or not. Only the bytes of the scans count:
// bytes after the end of the picture are never read.
constexpr std::int64_t kUnitsPerHuffmanByte = 2;
constexpr std::int64_t kUnitsPerProgressiveByte = 12;
constexpr std::int64_t kUnitsPerArithmeticByte = 50;
// Each pixel handed out is transformed back from its coefficients, upsampled and converted to RGB:
// 2 to 7 ns.
constexpr std::int64_t kUnitsPerPixel = 3;

// How many times the coded data that the budget allows is counted before the walk stops.
constexpr std::int64_t kCodedBytesCounted = 4;

constexpr std::int64_t kLibraryBytes = std::int64_t{1} << 20;

constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

Session& SessionOf(j_common_ptr info) {
  return *static_cast<Session*>(info->client_data);
}

void ErrorExit(j_common_ptr info) {
  std::longjmp(SessionOf(info).jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:  // entropy data ended early; the rest was filled with zeros
    case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
    case JWRN_MUST_RESYNC:
      SessionOf(info).damaged = true;
      break;
    default:
      break;  // harmless oddities such as stray bytes between markers
  }
}

void OutputMessage(j_common_ptr) {}  // nothing goes to stderr

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  Session& session = SessionOf(reinterpret_cast<j_common_ptr>(info));
  const std::span<const std::uint8_t> chunk = session.file->NextChunk();
  if (chunk.empty()) {
    // A whole file ends with its end marker, which stops libjpeg-turbo before it asks for more;
    // a file that runs out first is cut short. A fake end marker lets libjpeg-turbo finish,
    // and the rows from here on are not used.
    session.damaged = true;
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  info->src->next_input_byte = chunk.data();
  info->src->bytes_in_buffer = chunk.size();
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& src = *info->src;
  const auto n = static_cast<unsigned long>(count);
  if (n <= src.bytes_in_buffer) {
    src.next_input_byte += n;
    src.bytes_in_buffer -= n;
    return;
  }
  SessionOf(reinterpret_cast<j_common_ptr>(info)).file->Skip(n - src.bytes_in_buffer);
  src.bytes_in_buffer = 0;
}

// The work of one scan over blocks blocks: each block, and the band that a refining scan goes through.
std::int64_t ScanWork(std::int64_t blocks, int ss, int se, int ah) {
  const std::int64_t band = ah != 0 && ss > 0 && se >= ss ? se - ss + 1 : 0;
  return blocks * (kTenthsPerBlockScan + band * kTenthsPerRefinedCoefficient) / 10;
}

std::int64_t ComponentBlocks(const jpeg_component_info& component) {
  return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Charges the scan that libjpeg-turbo is taking in, once, before its data is decoded; false once
// the scans have passed the budget. The file's scans were weighed before decoding began, so this
// only stands behind that, against a file read otherwise than it was weighed.
bool ScansWithinBudget(jpeg_decompress_struct& info, Session& session) {
  if (!session.several_scans || info.input_scan_number <= session.scans_charged) return true;
  std::int64_t blocks = 0;
  for (int c = 0; c < info.comps_in_scan; ++c) blocks += ComponentBlocks(*info.cur_comp_info[c]);
  session.work += std::int64_t{info.input_scan_number - session.scans_charged} *
                  ScanWork(blocks, info.Ss, info.Se, info.Ah);
  session.scans_charged = info.input_scan_number;
  return info.input_scan_number <= kMaxScans && session.work <= kMaxPictureWork;
}

// Called between pieces of work: each row read, and each row of blocks taken in while the scans
// of a progressive file are gathered.
void MonitorProgress(j_common_ptr info) {
  Session& session = SessionOf(info);
  if (!ScansWithinBudget(*reinterpret_cast<j_decompress_ptr>(info), session)) {
    session.over_budget = true;
    std::longjmp(session.jump, 1);
  }
  if (session.file->StopRequested()) std::longjmp(session.jump, 1);
}

// What libjpeg-turbo allocates for a decode beyond our rows, from the header. A file of several
// scans keeps every coefficient of the picture until its last scan: 64 of 2 bytes a block, in
// whole sample groups. The buffers for one row of blocks measure a third of the allowance made
// for them here, or less.
std::int64_t DecodeBytes(jpeg_decompress_struct& info) {
  const bool several_scans = jpeg_has_multiple_scans(&info) != 0;
  // libjpeg-turbo's own state and tables (Huffman or arithmetic decoding, colour conversion, the
  // sample range) take tens of kilobytes whatever the size, which a small picture of several scans
  // would otherwise find its limit spent on.
  std::int64_t bytes = kLibraryBytes;
  bytes += std::int64_t{info.image_width} * 16;  // colour conversion and output rows
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const std::int64_t columns = component.width_in_blocks;
    bytes += columns * DCTSIZE * component.v_samp_factor * DCTSIZE * 4;
    if (several_scans) {
      const auto round_up = [](std::int64_t n, std::int64_t step) { return (n + step - 1) / step * step; };
      bytes += round_up(columns, component.h_samp_factor) *
               round_up(component.height_in_blocks, component.v_samp_factor) * std::int64_t{sizeof(JBLOCK)};
    }
  }
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
    bytes += std::int64_t{info.image_width} * 4;  // our CMYK row
  return bytes;
}

// "progressive, " or nothing: how the reasons name a file whose scans are decoded before its rows.
std::string Kind(const jpeg_decompress_struct& info) {
  return info.progressive_mode                                          ? "progressive, "
         : jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)) ? "of several scans, "
                                                                        : "";
}

std::int64_t UnitsPerCodedByte(const jpeg_decompress_struct& info, bool several_scans) {
  return info.arith_code ? kUnitsPerArithmeticByte
         : several_scans ? kUnitsPerProgressiveByte
                         : kUnitsPerHuffmanByte;
}

// Why a file of several scans is refused, naming the cost that tipped it: the number of scans, the
// coded data on its own, or the work of them all, each with its figure and its limit.
NoPicture TooCostly(const jpeg_decompress_struct& info, bool too_many_scans, int scans,
                    std::int64_t coded_bytes, bool counted_whole, std::int64_t work) {
  const std::int64_t per_byte = UnitsPerCodedByte(info, true);
  const std::string coded = info.arith_code ? " of arithmetic-coded data" : " of coded data";
  std::string why;
  if (too_many_scans)
    why = "more than " + std::to_string(kMaxScans) + " scans, the most allowed";
  else if (coded_bytes * per_byte > kMaxPictureWork)
    why = (counted_whole ? "" : "more than ") + Megabytes(coded_bytes) + coded + ", more than the " +
          Megabytes(kMaxPictureWork / per_byte) + " allowed";
  else
    why = std::to_string(scans) + " scans over " +
          Millions(std::int64_t{info.image_width} * info.image_height) + " pixels and " +
          Megabytes(coded_bytes) + coded + ", " + WorkPast(work, kMaxPictureWork);
  return TooCostlyToExamine("too costly", static_cast<std::int32_t>(info.image_width),
                            static_cast<std::int32_t>(info.image_height), Kind(info) + why);
}

// Weighs the scans of a file of several before any is decoded: all of them are, before its first row.
std::optional<NoPicture> WeighScans(const jpeg_decompress_struct& info, const JpegScans& scans,
                                    std::int64_t entropy_work) {
  std::int64_t work = entropy_work;
  for (const JpegScan& scan : scans.scans) {
    std::int64_t blocks = 0;
    for (const int id : scan.components)
      for (int c = 0; c < info.num_components; ++c)
        if (info.comp_info[c].component_id == id) blocks += ComponentBlocks(info.comp_info[c]);
    work += ScanWork(blocks, scan.ss, scan.se, scan.ah);
  }
  if (!scans.more && work <= kMaxPictureWork) return std::nullopt;
  return TooCostly(info, scans.more, static_cast<int>(scans.scans.size()), scans.coded_bytes, scans.whole,
                   work);
}

bool ReadHeader(Session& s) {
  if (setjmp(s.jump) != 0) return false;
  jpeg_create_decompress(&s.info);  // keeps err and client_data
  s.created = true;
  s.info.src = &s.source;
  s.info.progress = &s.progress;
  s.info.mem->max_memory_to_use = kMaxDecodedPictureBytes;  // until the header tells what is needed
  return jpeg_read_header(&s.info, TRUE) == JPEG_HEADER_OK;
}

bool StartDecompress(Session& s) {
  if (setjmp(s.jump) != 0) return false;
  return jpeg_start_decompress(&s.info) != 0;
}

bool ReadScanline(Session& s, JSAMPROW row) {
  if (setjmp(s.jump) != 0) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&s.info, rows, 1) == 1;
}

}  // namespace

JpegDecoder::JpegDecoder(std::unique_ptr<Session> session) : session_(std::move(session)) {}
JpegDecoder::~JpegDecoder() = default;

Opened<std::unique_ptr<JpegDecoder>> JpegDecoder::Open(std::unique_ptr<PictureFile> file) {
  auto session = std::make_unique<Session>();
  session->file = std::move(file);
  session->info.client_data = session.get();
  session->info.err = jpeg_std_error(&session->error);
  session->error.error_exit = ErrorExit;
  session->error.emit_message = EmitMessage;
  session->error.output_message = OutputMessage;
  session->source.init_source = InitSource;
  session->source.fill_input_buffer = FillInputBuffer;
  session->source.skip_input_data = SkipInputData;
  session->source.resync_to_restart = jpeg_resync_to_restart;
  session->source.term_source = TermSource;
  session->progress.progress_monitor = MonitorProgress;
  if (!ReadHeader(*session)) return session->file->WhyNoPicture();
  session->several_scans = jpeg_has_multiple_scans(&session->info) != 0;

  jpeg_decompress_struct& info = session->info;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      // Written straight into the row in QImage's RGB32 layout, X filled with 0xFF.
      info.out_color_space = (std::endian::native == std::endian::little) ? JCS_EXT_BGRX : JCS_EXT_XRGB;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      break;
    default:
      return nullptr;  // no way to tell what colours the components hold
  }
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.scale_num = info.scale_denom = 1;
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > 0x7fffffff ||
      info.image_height > 0x7fffffff)
    return nullptr;
  const std::int64_t working = DecodeBytes(info);
  // The whole-picture buffer of a file of several scans, told by its header.
  const std::int64_t least = working + std::int64_t{info.image_width} * 4;
  if (least > kMaxDecodedPictureBytes)
    return TooCostlyToExamine("too large", static_cast<std::int32_t>(info.image_width),
                              static_cast<std::int32_t>(info.image_height),
                              Kind(info) + MemoryPast(least, kMaxDecodedPictureBytes));
  // Past this libjpeg-turbo fails rather than allocate; it counts its buffers for several scans
  // against it, with everything allocated before them.
  info.mem->max_memory_to_use = static_cast<long>(std::min(working, kMaxDecodedPictureBytes));
  // The entropy data of a file of several scans is decoded with its scans, before the first row;
  // that of a file of one scan as its rows are. Past what the budget allows, any more is as good as any.
  const std::int64_t per_byte = UnitsPerCodedByte(info, session->several_scans);
  // Counted on a little past the budget, so that a refusal can tell how far past it the data goes.
  const std::optional<JpegScans> scans =
      ReadJpegScans(*session->file, kMaxScans, kCodedBytesCounted * (kMaxPictureWork / per_byte));
  if (!scans) return session->file->WhyNoPicture();
  session->coded_bytes = scans->coded_bytes;
  session->coded_whole = scans->whole;
  session->entropy_work = scans->coded_bytes * per_byte;
  session->work = session->entropy_work;
  session->output_work = std::int64_t{info.image_width} * info.image_height * kUnitsPerPixel;
  if (session->several_scans) {
    if (std::optional<NoPicture> refused = WeighScans(info, *scans, session->entropy_work)) return *refused;
  }
  auto decoder = std::unique_ptr<JpegDecoder>(new JpegDecoder(std::move(session)));
  decoder->working_bytes_ = working;
  return Opened<std::unique_ptr<JpegDecoder>>(std::move(decoder));
}

std::int32_t JpegDecoder::Width() const {
  return static_cast<std::int32_t>(session_->info.image_width);
}
std::int32_t JpegDecoder::Height() const {
  return static_cast<std::int32_t>(session_->info.image_height);
}

std::int64_t JpegDecoder::WholeWork() const {
  return session_->work + session_->output_work;
}

std::optional<NoPicture> JpegDecoder::PassedOver() const {
  if (!session_->over_budget) return std::nullopt;
  const Session& s = *session_;
  return TooCostly(s.info, s.info.input_scan_number > kMaxScans, s.scans_charged, s.coded_bytes,
                   s.coded_whole, s.work);
}

bool JpegDecoder::Interrupted() const {
  return session_->file->Stopped();
}

int JpegDecoder::ReadError() const {
  return session_->file->ReadError();
}

bool JpegDecoder::NextRow(std::uint32_t* row) {
  if (ended_) return false;
  Session& s = *session_;
  if (!started_) {
    started_ = true;
    if (!StartDecompress(s) || s.damaged || s.info.output_width != s.info.image_width) {
      ended_ = true;
      return false;
    }
  }
  const bool cmyk = s.info.out_color_space == JCS_CMYK;
  if (cmyk) cmyk_row_.resize(std::size_t{s.info.output_width} * 4);
  JSAMPROW target = cmyk ? cmyk_row_.data() : reinterpret_cast<JSAMPROW>(row);
  if (!ReadScanline(s, target) || s.damaged) {
    ended_ = true;
    return false;
  }
  if (cmyk) {
    // Adobe's inverted CMYK, as nearly every CMYK JPEG is stored, the way Qt shows it.
    const std::uint8_t* in = cmyk_row_.data();
    for (JDIMENSION x = 0; x < s.info.output_width; ++x, in += 4) {
      const unsigned k = in[3];
      row[x] = 0xFF000000u | ((k * in[0] / 255) << 16) | ((k * in[1] / 255) << 8) | (k * in[2] / 255);
    }
  }
  return true;
}

}  // namespace platform
