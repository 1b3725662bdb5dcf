// The main window: site check boxes, statistics, preview, Start/Stop, and the scan thread it owns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QCheckBox>
#include <QGroupBox>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include "common/menu_item_accessors.h"
#include "platform/folder_item.h"
#include "platform/thread.h"
#include "scanner/scan_run.h"
#include "scanner/site_index.h"
#include "scanner/window1_controls.h"

namespace scanner {

class Window1 : public QMainWindow, public MenuItemAccessors {
  Q_OBJECT

 public:
  explicit Window1(QWidget* parent = nullptr);
  ~Window1() override;

  // The current run folder, and the source folder picked by the user (none: the default one).
  std::optional<platform::FolderItem> outputfolder;
  std::optional<platform::FolderItem> srcfolder;

  // Controls, named as the program refers to them; element i of the arrays belongs to site i.
  BackdropCanvas* Canvas1 = nullptr;  // bottom strip
  QProgressBar* ProgressBar1 = nullptr;
  BackdropCanvas* Canvas4 = nullptr;  // preview
  QPushButton* pbut = nullptr;
  std::array<BackdropCanvas*, kSiteCount> Canvas2{};
  std::array<QCheckBox*, kSiteCount> CheckBox1{};
  QGroupBox* GroupBox1 = nullptr;
  std::array<ClickableLabel*, 4> StaticText1{};

  void Event_Open();
  void pbut_Action();
  void StaticText1_MouseDown(int index);
  void Canvas1_Paint(QPainter& g);

  // Closing the window (its close box or File > Close) asks whether to quit; OK stops a running
  // scan, writes the preferences and quits, Cancel changes nothing.
  void AddMenuHandlers();
  bool FileClose_Action();
  // Asks the quit question; true keeps the window open. The argument is not consulted.
  bool Event_CancelClose(bool app_quitting);
  void Event_Close();

  // A request from the system to end the program (SIGTERM, SIGINT, SIGHUP), taken as a close
  // answered with OK without asking: a running scan stops and its log names the signal, the
  // preferences are written and the application quits.
  void QuitBySignal(std::string_view signal_name);

  // Why a run ended early or could not start: to the diagnostic log, then in the message dialog.
  static void TellUser(const std::string& message);

  // True while no run is under way or finishing.
  bool ThreadIdle() const { return Thread1.State() == 4; }

 signals:
  // The run's end phase has put the window back to idle.
  void runEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Ends the application's event loop with the code, without a further round of close requests.
  // Whoever owns the window then destroys it, which waits for a stopped scan to write its footer.
  virtual void Quit(int code);

 private:
  friend class WindowScanView;
  // One run's stop signal and who gave it. The first stop is the one the run names.
  class RunStop {
   public:
    void Request(std::string by);
    bool Requested() const { return requested_.load(); }
    std::string By() const;

   private:
    mutable std::mutex mutex_;
    std::string by_;
    std::atomic<bool> requested_{false};
  };
  // Whether the window is closing, and whether a person is there: a run that ends meanwhile tells
  // the user in a dialog only while someone can answer it.
  enum class Closing { kNo, kByUser, kUnattended };

  // A run asked for by Start, with its own stop signal, so that stopping one run can never stop the
  // run started after it.
  struct PendingRun {
    std::uint64_t id = 0;
    ScanRequest request;
    std::shared_ptr<RunStop> stop;
  };

  void CreateControls();
  void MakeLogo(QWidget* central, int site);
  void MakeBox(QWidget* central, int site);
  void MakeStatistics(QWidget* central);
  void RunQueued();  // Thread1's body
  // srcfolder, or the default preview folder when none was picked.
  platform::FolderItem SourceFolder() const;
  // Where the destination chooser opens.
  std::string DestinationChooserStart() const;
  void OnRunIdle(std::uint64_t run_id);

  ScanControls controls_;
  std::optional<platform::FolderItem> last_destination_;  // where the last run folder was made
  std::mutex queue_mutex_;
  std::deque<PendingRun> queue_;  // runs asked for and not yet begun, oldest first
  // GUI thread only: the newest run and its stop signal (set when the button goes back to "Start").
  std::uint64_t current_run_ = 0;
  std::shared_ptr<RunStop> current_stop_ = StoppedRun();
  Closing closing_ = Closing::kNo;
  static std::shared_ptr<RunStop> StoppedRun();
  platform::Thread Thread1;
};

// The one main window, made on first use.
Window1* Window1Instance();

}  // namespace scanner
