// The scan run: set-up and run-log header, one pass per source entry, match handling, end phase.
#include "scanner/scan_run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include <QPainter>

#include "common/copy_file.h"
#include "common/file_helpers.h"
#include "common/language_strings.h"
#include "common/str_helpers.h"
#include "platform/date.h"
#include "platform/file_sync.h"
#include "platform/int_convert.h"
#include "platform/picture.h"
#include "platform/source_entry.h"
#include "platform/source_file.h"
#include "platform/text_compare.h"
#include "scanner/copy_names.h"
#include "scanner/run_log.h"
#include "scanner/source_listing.h"

namespace scanner {

namespace ls = gKestraneLanguageStrings;
using gKestraneGlobals1::Str_Format;
using platform::DoubleToInt32;
using platform::FolderItem;

ScanControls::ScanControls() {
  for (auto& box : ticked_) box.store(true);
}

bool ScanControls::IsTicked(int site_index) const {
  return site_index >= 0 && site_index < kSiteCount && ticked_[static_cast<std::size_t>(site_index)].load();
}

void ScanControls::SetTicked(int site_index, bool ticked) {
  if (site_index >= 0 && site_index < kSiteCount) ticked_[static_cast<std::size_t>(site_index)].store(ticked);
}

FolderItem DefaultPreviewFolder() {
  FolderItem folder = FolderItem::UserHome();
  for (const char* name : {"Library", "Caches", "com.apple.safari", "Webpage Previews"})
    folder = *folder.Child(name);
  return folder;
}

QImage MakePreview(const QImage& picture, QSize canvas) {
  QImage preview(canvas, QImage::Format_RGB32);
  preview.fill(Qt::white);
  if (picture.isNull() || picture.height() <= 0) return preview;
  const double scale = static_cast<double>(canvas.height()) / static_cast<double>(picture.height());
  const std::int32_t w = DoubleToInt32(static_cast<double>(picture.width()) * scale);
  const std::int32_t h = DoubleToInt32(static_cast<double>(picture.height()) * scale);
  // The halves are taken after w has been made whole, so odd widths centre the same way every time.
  const std::int32_t x =
      DoubleToInt32(static_cast<double>(canvas.width()) / 2.0 - static_cast<double>(w) / 2.0);
  QPainter painter(&preview);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, 0, w, h), picture, picture.rect());
  return preview;
}

namespace {

// A copy that failed because the destination itself is full, read-only or gone ends the run: every
// further copy would fail the same way.
bool DestinationUnusable(const gKestraneGlobals1::CopyResult& result, const FolderItem& run_folder) {
  if (!result.destination_failed) return false;
  const int err = result.status.os_error();
  if (err == ENOSPC || err == EDQUOT || err == EROFS) return true;
  if (!run_folder.Directory()) return true;
  return ::access(run_folder.AbsolutePath().c_str(), W_OK) != 0;
}

class Run {
 public:
  Run(const ScanRequest& request, const ScanControls& controls, ScanView& view,
      const std::function<bool()>& stop_requested)
      : request_(request), controls_(controls), view_(view), stop_requested_(stop_requested) {}

  void Execute() {
    lastpreview_ = platform::Date();
    starttime_ = platform::Date();
    RunLog log = RunLog::Create(request_.run_folder);
    if (!log.IsOpen()) {
      // Without its run log a run has nothing to show for itself: nothing is copied.
      EndEarly("the run log cannot be created: " + log.status().message());
      EndPhase(nullptr);
      return;
    }
    log_ = &log;
    try {
      Passes();
    } catch (const std::exception& error) {
      EndEarly(std::string("unexpected error: ") + error.what());
    } catch (...) {
      EndEarly("unexpected error");
    }
    EndPhase(&log);
  }

 private:
  bool StopRequested() const { return stop_requested_ && stop_requested_(); }

  // True once a Stop has waited its grace for the picture in hand.
  bool StopOverdue() {
    if (!StopRequested()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!stop_seen_) stop_seen_ = now;
    return now - *stop_seen_ >= request_.stop_grace;
  }

  // The first reason is why the run ended; any later one is a further harm it did on its way out.
  void EndEarly(const std::string& reason) {
    if (end_reason_.empty())
      end_reason_ = reason;
    else if (end_reason_.find(reason) == std::string::npos)
      end_reason_ += "; " + reason;
  }

  // A stop before the last entry is said in the log, or the log could not be told from one of a run
  // that examined every entry. Only the entries whose pass ended count as examined.
  void Stopped(std::int64_t before, std::int32_t count) {
    const std::string by = request_.stopped_by ? request_.stopped_by() : std::string();
    const bool first = end_reason_.empty();
    EndEarly("stopped by " + (by.empty() ? std::string("the user") : by) + " after " +
             std::to_string(before - cut_short_) + " of " + std::to_string(count) + " items");
    stopped_ = first;
  }

  bool Logged(const platform::Status& status) {
    if (!status.ok()) EndEarly("the run log cannot be written: " + status.message());
    return status.ok();
  }

  void Passes() {
    if (!Logged(log_->WriteHeaderStart(lastpreview_, FolderItem::UserHome().Name()))) return;
    // The run folder's own entry in the destination must outlast a crash like everything in it.
    if (const std::optional<FolderItem> destination = request_.run_folder.Parent()) {
      if (const platform::Status synced = platform::SyncFolder(destination->AbsolutePath()); !synced) {
        EndEarly("the run folder cannot be made to last: " + synced.message());
        return;
      }
    }
    const FolderItem source = request_.source.value_or(DefaultPreviewFolder());
    SourceListing listing(source);
    std::int32_t count = listing.Count();
    if (!Logged(log_->WritePreparing(count))) return;
    if (!listing.status().ok()) {
      EndEarly(listing.status().message());
      return;
    }
    for (;;) {
      listing.Count();
      const std::optional<FolderItem> entry = listing.Next();
      if (!listing.status().ok()) {
        EndEarly(listing.status().message());
        return;
      }
      if (!entry) {
        // A stop that came during the last pass has no next pass to be seen at; it is still said,
        // and a picture it cut short still counts as not examined.
        if (cut_short_ > 0 || StopRequested()) Stopped(listing.HandedOut(), listing.Size());
        return;
      }
      const std::int32_t count = listing.Size();
      const std::int64_t before = listing.HandedOut() - 1;  // entries examined before this one
      // Entries examined and then removed can leave the count below what was examined.
      view_.SetProgress(std::min(100, DoubleToInt32(static_cast<double>(before * 100) / static_cast<double>(count))));
      if (StopRequested()) {
        Stopped(before, count);
        return;
      }
      view_.SetStatus(ls::FillPlaceholders(ls::kText_Processing88of99(),
                                           {{"88", std::to_string(before + 1)}, {"99", std::to_string(count)}}));
      if (!Visit(*entry, listing)) return;
    }
  }

  // The entry as a picture: a name says nothing sure about a file's contents, so a PNG named
  // ".jpeg" is still a picture. The decoders ask the stop signal as they go, so a Stop is
  // answered promptly whatever the picture costs to decode; what they gave up on is not classified.
  platform::PictureOpen Open(const FolderItem& entry, const std::shared_ptr<const platform::SourceFile>& file) {
    const platform::StopSignal stop = [this] { return StopOverdue(); };
    if (!platform::EqualsIgnoreCase(gKestraneGlobals1::FS_GetExtension(entry), "jpeg"))
      return platform::OpenAsPicture(file, stop);
    platform::PictureOpen picture = platform::OpenAsJPEGMBS(file, stop);
    if (!picture && picture.why().kind == platform::NoPicture::Kind::kNotAPicture)
      picture = platform::OpenAsPicture(file, stop);
    return picture;
  }

  // Opens, classifies and, on a match, copies one entry. False when the run cannot go on.
  bool Visit(const FolderItem& entry, SourceListing& listing) {
    // The entry is opened once, here, through the source folder held open; the decoder and the copy
    // read that open file, so they read the same bytes whatever happens to the names meanwhile.
    const platform::EntryCheck check = platform::CheckEntry(listing.FolderFd(), entry);
    platform::PictureOpen picture = nullptr;
    if (check.kind == platform::EntryCheck::Kind::kFile) picture = Open(entry, check.file);
    // The log names the entry by the folder's path: that path must still lead to the folder.
    if (const platform::Status same = listing.SameFolder(); !same) {
      EndEarly(same.message());
      return false;
    }
    switch (check.kind) {
      case platform::EntryCheck::Kind::kGone:    // removed before its turn
      case platform::EntryCheck::Kind::kFolder:  // sub-folders are not looked into
        return true;
      case platform::EntryCheck::Kind::kUnreadable:
        // Passing over it silently would let the footer claim that every entry was examined.
        return Logged(log_->WriteNotRead(entry, check.reason));
      case platform::EntryCheck::Kind::kFile:
        break;
    }
    if (!picture) {
      if (picture.why().kind == platform::NoPicture::Kind::kStopped) {
        ++cut_short_;
        return true;
      }
      // Passing over a file that was not examined silently would let the footer claim it was.
      if (picture.why().NotRead()) return Logged(log_->WriteNotRead(entry, picture.why().reason));
      return true;
    }
    const std::string label = GraphicsModule::Graphics_ClassifyPicture(controls_, *picture);
    if (picture->Interrupted()) {
      ++cut_short_;
      return true;
    }
    // A file whose storage failed part of the way, or whose rows were given up on for what they
    // would cost, was not examined, whatever its rows showed.
    if (label.empty() && picture->ReadError() != 0)
      return Logged(log_->WriteNotRead(entry, std::strerror(picture->ReadError())));
    if (label.empty() && picture->PassedOver())
      return Logged(log_->WriteNotRead(entry, picture->PassedOver()->reason));
    if (label.empty()) return true;
    return HandleMatch(entry, check, *picture, label, listing);
  }

  bool HandleMatch(const FolderItem& entry, const platform::EntryCheck& check, platform::Picture& picture,
                   const std::string& label, SourceListing& listing) {
    ++foundcount_;
    const FolderItem& run_folder = request_.run_folder;
    // A label folder that cannot be made shows in the copy below, which then fails and says why.
    const LabelFolder label_folder = MakeLabelFolder(run_folder, label);
    if (!label_folder.folder) return true;
    const std::optional<FolderItem> copy =
        label_folder.folder->Child(CopyName(label, foundcount_, gKestraneGlobals1::FS_GetExtension(entry)));
    if (!copy) return true;

    const platform::Date now;
    if (lastpreview_.TotalSeconds() < now.TotalSeconds()) {
      lastpreview_ = now;
      const QImage full = picture.FullImage();
      if (!full.isNull()) view_.SetPreview(MakePreview(full, request_.canvas_size));
    }

    std::string md5, sha1, sha256;
    // The very file whose pixels gave the label is copied, and not if its bytes changed since.
    gKestraneGlobals1::CopyResult result =
        gKestraneGlobals1::FS_CopyFile(*check.file, *copy, true, md5, sha1, sha256, picture.Examined());
    if (label_folder.made) unsynced_label_folders_ = true;
    if (result.ok() && unsynced_label_folders_) {
      // The copy is on the disk only once the entry of its label folder is too, even when the copy
      // that made that folder failed.
      if (const platform::Status synced = platform::SyncFolder(run_folder.AbsolutePath()); !synced) {
        result.status = synced;
        result.destination_failed = true;
        // The copy's record follows and says that the copy remains, so the run can go on.
        if (const platform::Status discarded = Discard(*copy); !discarded)
          result.status = result.status.WithMore("; " + discarded.message());
      } else {
        unsynced_label_folders_ = false;
      }
    }
    if (!result.dates_status.ok())
      view_.LogDiagnostic("The copy " + copy->AbsolutePath() + " keeps its bytes and digests but not the source's dates: " +
                          result.dates_status.message());
    // The creation date comes from the file that was copied, not from whatever the path names now.
    if (!Logged(log_->WriteRecord(entry, *copy, result.source_created, result, md5, sha1, sha256, check.link_target))) {
      // No copy without its record; one that cannot be removed either is a harm the user must hear of.
      if (result.ok()) {
        if (const platform::Status discarded = Discard(*copy); !discarded)
          EndEarly("a copy without its record: " + discarded.message());
      }
      return false;
    }
    view_.SetCount(ls::FillPlaceholders(ls::kCaption_XXofYYItemsSelected(),
                                        {{"XX", Str_Format(static_cast<double>(foundcount_))},
                                         {"YY", Str_Format(static_cast<double>(listing.Size()))}}));
    if (!result.ok() && DestinationUnusable(result, run_folder)) {
      EndEarly("the destination can no longer be written: " + result.status.message());
      return false;
    }
    return true;
  }

  // Removes a complete copy that cannot be kept, and makes its removal durable, so that a crash
  // cannot bring back a copy that its record says is gone.
  static platform::Status Discard(const FolderItem& copy) {
    if (const platform::Status removed = copy.Delete(); !removed)
      return platform::Status::Fail("the copy remains: " + removed.message());
    const std::optional<FolderItem> folder = copy.Parent();
    if (!folder) return platform::Status::Ok();
    if (const platform::Status synced = platform::SyncFolder(folder->AbsolutePath()); !synced)
      return platform::Status::Fail("the copy's removal may not survive a crash: " + synced.message());
    return platform::Status::Ok();
  }

  void EndPhase(RunLog* log) {
    const platform::Date end;
    std::string log_failure;
    if (log != nullptr) {
      if (!end_reason_.empty()) log->WriteEndedEarly(end_reason_);
      const platform::Status footer = log->WriteFooter(starttime_, end);
      const platform::Status closed = log->Close();
      // A log whose every line was written but that could not be flushed or closed may well be
      // whole: only the disk can tell.
      if (!footer.ok())
        log_failure = " is not complete: " + footer.message();
      else if (!closed.ok())
        log_failure =
            " holds every line, but whether it is whole on the disk cannot be known: " + closed.message();
    }
    view_.ShowIdle();
    view_.OpenRunFolder(request_.run_folder);
    std::string message;
    if (!end_reason_.empty() && !stopped_) message = "The scan ended early: " + end_reason_ + ".";
    if (!log_failure.empty()) {
      if (!message.empty()) message += "\n";
      message += "The run log " + request_.run_folder.AbsolutePath() + "/Log.txt" + log_failure + ".";
    }
    if (!message.empty()) view_.ReportEndedEarly(message);
  }

  const ScanRequest& request_;
  const ScanControls& controls_;
  ScanView& view_;
  const std::function<bool()>& stop_requested_;
  RunLog* log_ = nullptr;
  platform::Date lastpreview_;
  platform::Date starttime_;
  std::int32_t foundcount_ = 0;
  // A label folder was made whose entry in the run folder is not yet known to be on the disk.
  bool unsynced_label_folders_ = false;
  std::string end_reason_;
  bool stopped_ = false;        // end_reason_ begins with a stop, which the stopper needs no message for
  std::int64_t cut_short_ = 0;  // pictures whose decoding a stop cut short: not examined
  std::optional<std::chrono::steady_clock::time_point> stop_seen_;
};

}  // namespace

void Thread1_Run(const ScanRequest& request, const ScanControls& controls, ScanView& view,
                 const std::function<bool()>& stop_requested) {
  Run(request, controls, view, stop_requested).Execute();
}

}  // namespace scanner
