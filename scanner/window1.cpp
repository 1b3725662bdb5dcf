// The main window's layout, its Start/Stop and source-folder handlers, and the scan's view on it.
#include "scanner/window1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include "common/file_helpers.h"
#include "common/g_dialog_functions.h"
#include "common/language_strings.h"
#include "common/log_module.h"
#include "common/menu_bar.h"
#include "common/open_on_desktop.h"
#include "common/picture_resources.h"
#include "common/preferences_module.h"
#include "common/str_helpers.h"
#include "common/thread_run.h"
#include "platform/date.h"
#include "platform/desktop.h"
#include "platform/folder_within.h"
#include "platform/int_convert.h"
#include "platform/text_compare.h"
#include "scanner/path_elision.h"
#include "scanner/run_folder_refusal.h"

namespace scanner {

namespace ls = gKestraneLanguageStrings;

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr const char* kChooseSourceTitle = "Choose the folder to examine";
constexpr const char* kChooseDestinationTitle = "Choose where to make the run folder";

// A folder path for a label: the OS's bytes shown as text.
QString PathText(const platform::FolderItem& item) { return QString::fromLocal8Bit(item.AbsolutePath().c_str()); }

// The top edge of each site's logo, by site index; its check box stands 15 pixels lower.
constexpr std::array<int, kSiteCount> kLogoTops = {65, 265, 15, 215, 115, 165, 315};

QFont SmallSystemFont(int point_size = 0, bool bold = false) {
  QFont font;  // the platform's interface font
  if (point_size > 0) font.setPointSize(point_size);
  else font.setPointSizeF(font.pointSizeF() * 0.85);
  font.setBold(bold);
  return font;
}

}  // namespace

// The scan's view of the window. The scan calls it on its own thread; the calls are handed to the GUI
// thread. Progress, status and count change once per pass, so only the latest of each is kept and one
// hand-over at a time is queued: the GUI thread never sees more events than it can draw.
class WindowScanView : public ScanView {
 public:
  WindowScanView(Window1* window, std::uint64_t run_id) : window_(window), run_id_(run_id) {}

  void SetProgress(int value) override { Update([&](State& s) { s.progress = value; }); }
  void SetStatus(const std::string& text) override { Update([&](State& s) { s.status = text; }); }
  void SetCount(const std::string& text) override { Update([&](State& s) { s.count = text; }); }
  void SetPreview(const QImage& preview) override { Update([&](State& s) { s.preview = preview; }); }

  void ShowIdle() override {
    const std::uint64_t id = run_id_;
    QMetaObject::invokeMethod(window_, [window = window_, id] {
      if (window) window->OnRunIdle(id);
    }, Qt::QueuedConnection);
  }

  // When the desktop cannot open it, the user is told where it is; the run has ended by then. A
  // program on its way out opens no folder.
  void OpenRunFolder(const platform::FolderItem& run_folder) override {
    QMetaObject::invokeMethod(
        window_,
        [window = window_, run_folder] {
          if (window && window->closing_ == Window1::Closing::kNo)
            gKestraneGlobals1::FS_LaunchOrTell(run_folder, "The run folder");
        },
        Qt::QueuedConnection);
  }

  void LogDiagnostic(const std::string& message) override {
    QMetaObject::invokeMethod(window_, [message] { LogModule1::Application_Log(message); }, Qt::QueuedConnection);
  }

  // Queued after the idle hand-over, so the window is back to idle when the user reads it. Once the
  // program is ending with no one there to answer a dialog, the diagnostic log alone gets it.
  void ReportEndedEarly(const std::string& message) override {
    QMetaObject::invokeMethod(
        window_,
        [window = window_, message] {
          if (window && window->closing_ == Window1::Closing::kUnattended)
            LogModule1::Application_Log(message);
          else
            Window1::TellUser(message);
        },
        Qt::QueuedConnection);
  }

 private:
  struct State {
    std::optional<int> progress;
    std::optional<std::string> status, count;
    std::optional<QImage> preview;
  };

  template <typename F>
  void Update(F change) {
    bool post = false;
    {
      std::lock_guard lock(shared_->mutex);
      change(shared_->state);
      post = !std::exchange(shared_->posted, true);
    }
    if (!post) return;
    const std::uint64_t id = run_id_;
    QMetaObject::invokeMethod(window_, [window = window_, shared = shared_, id] {
      State state;
      {
        std::lock_guard lock(shared->mutex);
        state = std::exchange(shared->state, State{});
        shared->posted = false;
      }
      if (!window || window->current_run_ != id) return;  // a finished run never repaints a newer one
      if (state.progress) window->ProgressBar1->setValue(*state.progress);
      if (state.status) window->StaticText1[2]->setText(Q(*state.status));
      if (state.count) window->StaticText1[1]->setText(Q(*state.count));
      if (state.preview) window->Canvas4->SetBackdrop(*state.preview);
    }, Qt::QueuedConnection);
  }

  struct Shared {
    std::mutex mutex;
    State state;
    bool posted = false;
  };

  QPointer<Window1> window_;
  std::uint64_t run_id_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// A fixed-size window: it offers minimise and close, never maximise.
Window1::Window1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
  setWindowTitle(Q(Globals::kApplication_Name()));
  setMenuBar(new MenuBar1(this));
  CreateControls();
  AddMenuHandlers();
  Thread1.SetRunBody([this] { RunQueued(); });
}

Window1::~Window1() {
  // Never kill a run: ask it to stop and let it finish its own ending, footer included.
  current_stop_->Request("the program's end");
  if (closing_ == Closing::kNo) closing_ = Closing::kUnattended;
  Thread1.Wait();
  // The run's last calls were queued to this window, and the event loop that would have delivered
  // them has ended: delivered now, its messages still reach the user or the diagnostic log instead
  // of dying with the window.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void Window1::RunStop::Request(std::string by) {
  std::lock_guard lock(mutex_);
  if (requested_.load()) return;
  by_ = std::move(by);
  requested_.store(true);
}

std::string Window1::RunStop::By() const {
  std::lock_guard lock(mutex_);
  return by_;
}

std::shared_ptr<Window1::RunStop> Window1::StoppedRun() {
  auto stop = std::make_shared<RunStop>();
  stop->Request("the user");
  return stop;
}

// Runs are taken one after another on the one thread, so two runs never write at once, and a run
// asked for while a stopped one is still finishing begins once that one has ended.
void Window1::RunQueued() {
  for (;;) {
    std::optional<PendingRun> run;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) return;
      run = std::move(queue_.front());
      queue_.pop_front();
    }
    WindowScanView view(this, run->id);
    Thread1_Run(run->request, controls_, view, [stop = run->stop] { return stop->Requested(); });
  }
}

void Window1::CreateControls() {
  auto* central = new QWidget(this);
  central->setFixedSize(780, 600);
  central->setAutoFillBackground(true);
  QPalette palette = central->palette();
  palette.setColor(QPalette::Window, Qt::white);
  central->setPalette(palette);
  setCentralWidget(central);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  Canvas1 = new BackdropCanvas(central);
  Canvas1->setGeometry(0, 572, 780, 28);
  Canvas1->SetPaintHandler([this](QPainter& g) { Canvas1_Paint(g); });

  ProgressBar1 = new QProgressBar(central);
  ProgressBar1->setGeometry(15, 540, 750, 20);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  Canvas4 = new BackdropCanvas(central);
  Canvas4->setGeometry(15, 15, 535, 515);
  Canvas4->SetBackdrop(PictureResources::_x_background());

  pbut = new QPushButton(Q(ls::kCaption_Start()), central);
  pbut->setGeometry(565, 500, 200, 30);
  pbut->setDefault(true);
  pbut->setFont(SmallSystemFont(14, true));
  connect(pbut, &QPushButton::clicked, this, [this] { pbut_Action(); });

  // The logos and their boxes stand alphabetically from the top; element i is site i. They are made
  // in the order below, with the statistics among them, and keyboard focus follows that order, so
  // Tab takes the boxes from the top down.
  enum class Made { kLogo, kBox, kStatistics };
  constexpr std::pair<Made, int> kOrder[] = {
      {Made::kLogo, 0}, {Made::kLogo, 1}, {Made::kBox, 2},  {Made::kBox, 0},  {Made::kStatistics, 0},
      {Made::kBox, 4},  {Made::kLogo, 2}, {Made::kBox, 5},  {Made::kLogo, 3}, {Made::kBox, 3},
      {Made::kLogo, 4}, {Made::kBox, 1},  {Made::kLogo, 5}, {Made::kBox, 6},  {Made::kLogo, 6},
  };
  for (const auto& [made, i] : kOrder) {
    if (made == Made::kLogo)
      MakeLogo(central, i);
    else if (made == Made::kBox)
      MakeBox(central, i);
    else
      MakeStatistics(central);
  }
}

void Window1::MakeLogo(QWidget* central, int i) {
  const std::array<QImage (*)(), kSiteCount> logos = {
      PictureResources::_x_facebook, PictureResources::_x_twitter,    PictureResources::_x_blogger,
      PictureResources::_x_meetup,   PictureResources::_x_friendster, PictureResources::_x_google,
      PictureResources::_x_youtube};
  Canvas2[i] = new BackdropCanvas(central);
  Canvas2[i]->setGeometry(565, kLogoTops[i], 150, 50);
  Canvas2[i]->SetBackdrop(logos[i]());
}

void Window1::MakeBox(QWidget* central, int i) {
  CheckBox1[i] = new QCheckBox(central);
  CheckBox1[i]->setGeometry(730, kLogoTops[i] + 15, 40, 20);
  CheckBox1[i]->setChecked(true);
  CheckBox1[i]->setFont(SmallSystemFont());
  connect(CheckBox1[i], &QCheckBox::toggled, this, [this, i](bool on) { controls_.SetTicked(i, on); });
}

void Window1::MakeStatistics(QWidget* central) {
  GroupBox1 = new QGroupBox(QStringLiteral("Statistics"), central);
  GroupBox1->setGeometry(565, 370, 200, 120);
  GroupBox1->setFont(SmallSystemFont());
  const std::array<QString, 4> texts = {QStringLiteral("Username"), Q(ls::kCaption_XXofYYItemsSelected()),
                                        Q(ls::kCaption_Idle()), Q(ls::kCaption_Caches())};
  for (int i = 0; i < 4; ++i) {
    StaticText1[i] = new ClickableLabel(GroupBox1);
    // Positions inside the group box, from the window positions 575, 391 + 20 i.
    StaticText1[i]->setGeometry(10, 21 + 20 * i, 180, i == 3 ? 40 : 20);
    StaticText1[i]->setText(texts[i]);
    StaticText1[i]->setTextFormat(Qt::PlainText);
    StaticText1[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1[i]->setFont(SmallSystemFont(0, i == 3));
    StaticText1[i]->SetMouseDownHandler([this, i] { StaticText1_MouseDown(i); });
  }
  // Black on the white window, whatever colour the desktop's theme gives text.
  for (int i = 0; i < 3; ++i) {
    QPalette black = StaticText1[i]->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    StaticText1[i]->setPalette(black);
  }
  QFont link = SmallSystemFont(0, true);
  link.setUnderline(true);
  StaticText1[3]->setFont(link);
  StaticText1[3]->setStyleSheet(QStringLiteral("color: #0000CC"));
  StaticText1[3]->setWordWrap(true);
}

void Window1::Event_Open() {
  StaticText1[0]->setText(Q(platform::desktop().UserName()));
  const platform::FolderItem previews = DefaultPreviewFolder();
  const std::string entries = previews.Exists() ? gKestraneGlobals1::Str_Format(previews.Count()) : "0";
  StaticText1[1]->setText(Q(ls::FillPlaceholders(ls::kCaption_XXofYYItemsSelected(), {{"XX", "0"}, {"YY", entries}})));
}

void Window1::StaticText1_MouseDown(int) {
  const std::optional<std::string> chosen =
      platform::desktop().ChooseFolder(kChooseSourceTitle, DefaultPreviewFolder().AbsolutePath());
  srcfolder = chosen ? std::optional<platform::FolderItem>(platform::FolderItem(*chosen)) : std::nullopt;
  // A long path gives up its middle, so the picked folder's own name is always in view; the
  // tooltip holds the whole path.
  ClickableLabel& link = *StaticText1[3];
  const QString path = srcfolder ? PathText(*srcfolder) : QString();
  const QString shown = ElideFolderPath(path, link.font(), link.contentsRect().size());
  link.setText(srcfolder ? shown : Q(ls::kCaption_Caches()));
  link.setToolTip(path);
}

void Window1::pbut_Action() {
  const platform::Date now;
  if (!platform::EqualsIgnoreCase(pbut->text().toStdString(), ls::kCaption_Start())) {
    pbut->setText(Q(ls::kCaption_Start()));
    current_stop_->Request("the user");
    return;
  }
  // Without its source a run could only make a run folder whose log says that it examined nothing.
  if (const platform::FolderItem source = SourceFolder(); !source.Directory()) {
    TellUser("No scan was started: the source folder " + source.AbsolutePath() +
             (source.Exists() ? " is not a folder" : " does not exist") +
             ". Choose the folder to examine under Statistics.");
    return;
  }
  const std::optional<std::string> chosen =
      platform::desktop().ChooseFolder(kChooseDestinationTitle, DestinationChooserStart());
  if (!chosen) {
    outputfolder.reset();
    return;
  }
  const platform::FolderItem destination(*chosen);
  outputfolder = destination;
  // The run would write into the evidence, and its run folder would become an entry of the folder
  // being examined.
  const platform::FolderItem source = SourceFolder();
  if (platform::FolderLiesWithin(destination, source)) {
    TellUser("No scan was started: the destination " + destination.AbsolutePath() +
             " is within the source folder " + source.AbsolutePath() +
             ". Nothing is ever written into the folder being examined: choose a " +
             "destination outside it.");
    return;
  }
  const std::string name = gKestraneGlobals1::Str_Hyphenate(
      platform::desktop().UserName(), ls::concatenate(now.ShortDate(), " ", now.ShortTime()));
  const std::string unique = gKestraneGlobals1::FS_GetUniqueFileName(name, destination, gKestraneGlobals1::UniqueNameFor::kFolder);
  const std::optional<platform::FolderItem> run_folder = destination.Child(unique);
  // The run folder must be new: an existing one is never written into as if it were.
  const platform::Status made = run_folder ? run_folder->CreateAsFolder()
                                           : platform::Status::Fail("cannot use the name " + unique);
  if (!made.ok()) {
    TellUser(RunFolderRefusal(unique, destination, made));
    return;
  }
  outputfolder = *run_folder;
  last_destination_ = destination;
  pbut->setText(Q(ls::kCaption_Stop()));
  current_stop_->Request("the user");  // whatever run is still finishing stays stopped
  current_stop_ = std::make_shared<RunStop>();
  {
    ScanRequest request{*run_folder, srcfolder, Canvas4->size()};
    request.stopped_by = [stop = current_stop_] { return stop->By(); };
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(PendingRun{++current_run_, std::move(request), current_stop_});
  }
  // Starts the thread when it is idle; when a stopped run is still finishing, the thread takes this
  // run up once that one has ended.
  gKestraneGlobals1::Thread_Run(&Thread1);
}

platform::FolderItem Window1::SourceFolder() const {
  return srcfolder ? *srcfolder : DefaultPreviewFolder();
}

// The last destination a run folder was made in, else the home folder; never a folder within the
// source, where a press on Return would otherwise make the run folder.
std::string Window1::DestinationChooserStart() const {
  const platform::FolderItem source = SourceFolder();
  const std::optional<platform::FolderItem> parent = source.Parent();
  for (const std::optional<platform::FolderItem>& start :
       {last_destination_, std::optional(platform::FolderItem::UserHome()), parent}) {
    if (start && start->Directory() && !platform::FolderLiesWithin(*start, source))
      return start->AbsolutePath();
  }
  return std::string();  // the source is the root folder: nothing lies outside it
}

void Window1::TellUser(const std::string& message) {
  LogModule1::Application_Log(message);
  gDialogFunctions::Global_Dialog(message);
}

void Window1::OnRunIdle(std::uint64_t run_id) {
  if (run_id != current_run_) return;  // a newer run owns the window now
  StaticText1[2]->setText(Q(ls::kCaption_Idle()));
  Canvas4->SetBackdrop(PictureResources::_x_background());
  ProgressBar1->setValue(0);
  pbut->setText(Q(ls::kCaption_Start()));
  current_stop_->Request("the user");
  emit runEnded();
}

void Window1::Canvas1_Paint(QPainter& g) {
  const QImage strip = PictureResources::_x_bottomedge();
  if (strip.isNull()) return;  // without its picture the strip stays blank, notice included
  g.drawImage(QRect(0, 0, Canvas1->width(), Canvas1->height()), strip, strip.rect());
  g.setFont(SmallSystemFont());
  const QString notice = Q(ls::kText_KestraneCopyright());
  const std::int32_t w = platform::DoubleToInt32(QFontMetricsF(g.font()).horizontalAdvance(notice));
  const std::int32_t x = platform::DoubleToInt32(static_cast<double>(Canvas1->width()) / 2.0 - w / 2.0);
  g.drawText(x, 18, notice);
}

void Window1::AddMenuHandlers() {
  if (QAction* close = FileClose()) connect(close, &QAction::triggered, this, [this] { FileClose_Action(); });
}

bool Window1::FileClose_Action() {
  close();
  return false;
}

// Only a real close request asks: destroying the window asks nothing (and still stops and waits).
// Qt itself drops a second close request that comes while this one is still asking.
void Window1::closeEvent(QCloseEvent* event) {
  if (Event_CancelClose(false)) {
    event->ignore();
    return;
  }
  event->accept();
  Event_Close();
}

bool Window1::Event_CancelClose(bool) {
  const bool quit = gDialogFunctions::Global_Dialog(ls::kCaption_Areyousureyouwishtoquit(), ls::kCaption_OK(),
                                                    ls::kCaption_Cancel());
  if (!quit) return true;  // a running scan goes on
  pbut->setText(Q(ls::kCaption_Start()));
  current_stop_->Request("the user");
  closing_ = Closing::kByUser;
  return false;
}

void Window1::QuitBySignal(std::string_view signal_name) {
  pbut->setText(Q(ls::kCaption_Start()));
  current_stop_->Request("the signal " + std::string(signal_name));
  closing_ = Closing::kUnattended;
  hide();
  Event_Close();
}

// A failed write is not a reason to keep the program open: the full disk has been reported by the
// writer, and other failures stay silent.
void Window1::Event_Close() {
  PreferencesModule1::Global_WritePrefs();
  Quit(0);
}

// exit, not quit: Qt's quit would first send every window a close request of its own.
void Window1::Quit(int code) {
  QCoreApplication::exit(code);
}

Window1* Window1Instance() {
  static QPointer<Window1> instance;
  if (!instance) instance = new Window1();
  return instance;
}

}  // namespace scanner
