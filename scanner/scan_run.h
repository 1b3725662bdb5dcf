// One scan run: walks the source folder, classifies every picture, copies and logs every match.
#pragma once

#include <array>
#include <chrono>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QSize>

#include "platform/folder_item.h"
#include "scanner/graphics_module.h"
#include "scanner/site_index.h"

namespace scanner {

// The site check boxes as the run reads them: mirrored into atomics by the window so that the run
// never touches a widget. A box changed mid-run counts from its next read.
class ScanControls : public GraphicsModule::SiteSwitches {
 public:
  ScanControls();
  bool IsTicked(int site_index) const override;
  void SetTicked(int site_index, bool ticked);

 private:
  std::array<std::atomic<bool>, kSiteCount> ticked_;
};

// Where the run shows its progress. Called on the run's own thread; the window's implementation
// hands every call over to the GUI thread.
class ScanView {
 public:
  virtual ~ScanView() = default;
  virtual void SetProgress(int value) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetCount(const std::string& text) = 0;
  virtual void SetPreview(const QImage& preview) = 0;
  // End phase: status "Idle...", the idle background, progress 0 and the caption "Start".
  virtual void ShowIdle() = 0;
  // Opens the finished run's folder with the system.
  virtual void OpenRunFolder(const platform::FolderItem& run_folder) = 0;
  // A line for the diagnostic log, such as a copy whose dates could not be set.
  virtual void LogDiagnostic(const std::string& message) = 0;
  // After the end phase of a run that ended early, or whose run log could not be made or
  // completed: the whole reason, for the user and for the diagnostic log. Never for a stop alone:
  // whoever stopped the run knows why.
  virtual void ReportEndedEarly(const std::string& message) = 0;
};

struct ScanRequest {
  platform::FolderItem run_folder;             // new and empty, made by the window
  std::optional<platform::FolderItem> source;  // none: the browser's default preview folder
  QSize canvas_size{535, 515};                 // the preview canvas
  // A Stop lets the picture in hand finish, copy and record included, unless its decoding goes on
  // this long after the Stop: then the decoding is cut short and the picture dropped, so that a
  // picture made to be costly cannot hold a Stop (or a quit) up. A match whose preview is being
  // decoded then only loses its preview: its label is known, so its copy and record still follow.
  std::chrono::milliseconds stop_grace{500};
  // Who asked for a stop, as the run log names them ("the user" when empty): asked once the run has
  // seen the stop signal, so the log tells a stopped run from one that examined every entry.
  std::function<std::string()> stopped_by{};
};

// The browser's preview folder under the user's home folder.
platform::FolderItem DefaultPreviewFolder();

// Runs one scan from set-up to end phase. stop_requested is the stop signal (the window's button
// going back to "Start"), read at the top of every pass. The end phase always runs: a run that
// cannot go on, or is stopped before its last entry, says why in one line of its run log, then
// writes the footer and goes back to idle, and then tells the user why it could not go on. A copy is kept
// only with its record, and its record is written only once the copy is on stable storage.
void Thread1_Run(const ScanRequest& request, const ScanControls& controls, ScanView& view,
                 const std::function<bool()>& stop_requested);

// The preview: the picture scaled to the canvas height, centred horizontally, touching the top.
QImage MakePreview(const QImage& picture, QSize canvas);

}  // namespace scanner
