// gStartupWindow: its layout, pictures, timers and the ways it closes.
#include "app/startup_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app/startup_window_canvas.h"
#include "app/startup_window_icon.h"
#include "common/globals_state.h"
#include "common/language_strings.h"
#include "common/log_module_prompt.h"
#include "common/menu_bar.h"
#include "common/picture_resources.h"
#include "platform/desktop.h"

namespace {

// The window that is open now; cleared as soon as it closes, before it is destroyed.
QPointer<gStartupWindow> g_open;

constexpr int kWidth = 600;
constexpr int kHeight = 250;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Modifier keys held by themselves are not key presses: the user holds Control and Shift while the
// window opens to ask for the diagnostic log, and the window must stay open until the prompt.
bool IsModifierOnly(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

void DrawUnscaled(QPainter& g, const QImage& picture) {
  if (!picture.isNull()) g.drawImage(0, 0, picture);
}

}  // namespace

gStartupWindow* gStartupWindow::Instance() {
  if (g_open.isNull()) g_open = new gStartupWindow();
  return g_open.data();
}

gStartupWindow* gStartupWindow::Existing() {
  return g_open.data();
}

// A titled window with a close and a minimise box only; modality is chosen when it is shown.
gStartupWindow::gStartupWindow()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
  AddMenuHandlers();
  Event_Open();
}

void gStartupWindow::Layout() {
  setWindowTitle(Text(Globals::kApplication_Name()));
  setFixedSize(kWidth, kHeight);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  setAutoFillBackground(true);
  // Centred on the main screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void gStartupWindow::CreateControls() {
  Canvas1 = new StartupWindowCanvas(this);
  Canvas1->setObjectName(QStringLiteral("Canvas1"));
  Canvas1->setGeometry(236, 36, 128, 128);
  Canvas1->SetPaintHandler([this](QPainter& g) { Canvas1_Paint(g); });

  StaticText1 = MakeLabel("StaticText1", 168, Text(Globals::kApplication_Name()), true);
  StaticText2 = MakeLabel("StaticText2", 183, QStringLiteral("1.0"), false);
  StaticText3 =
      MakeLabel("StaticText3", 220, Text(gKestraneLanguageStrings::kText_KestraneCopyright()), false);

  // Timer1 runs from the moment the window is made; Timer2 only when Event_Open switches it on.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(3000);
  connect(Timer1, &QTimer::timeout, this, &gStartupWindow::Timer1_Action);
  Timer1->start();

  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setSingleShot(true);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &gStartupWindow::Timer2_Action);

  Canvas2 = new StartupWindowCanvas(this);
  Canvas2->setObjectName(QStringLiteral("Canvas2"));
  Canvas2->setGeometry(10, 36, 95, 128);
  Canvas2->SetPaintHandler([this](QPainter& g) { Canvas2_Paint(g); });

  Canvas3 = new StartupWindowCanvas(this);
  Canvas3->setObjectName(QStringLiteral("Canvas3"));
  Canvas3->setGeometry(496, 36, 95, 128);
  Canvas3->SetPaintHandler([this](QPainter& g) { Canvas3_Paint(g); });
}

// Each label spans the window's whole width and centres its text, in the small system font.
QLabel* gStartupWindow::MakeLabel(const char* name, int top, const QString& text, bool bold) {
  auto* label = new QLabel(text, this);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(0, top, kWidth, 20);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  QFont font = QApplication::font("QSmallFont");
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// The window has no menu bar of its own, so File > Close reaches it as its command's shortcut.
void gStartupWindow::AddMenuHandlers() {
  auto* file_close = new QAction(this);
  file_close->setObjectName(QStringLiteral("FileClose"));
  file_close->setShortcuts(MenuShortcut("Cmd+W"));
  file_close->setShortcutContext(Qt::WindowShortcut);
  connect(file_close, &QAction::triggered, this, [this] { FileClose_Action(); });
  addAction(file_close);
}

void gStartupWindow::Event_Open() {
  const platform::KeyboardState keys = platform::desktop().Keyboard();
  if (keys.control && keys.shift) Timer2->start();
  StaticText3->setText(Text(gKestraneLanguageStrings::kText_KestraneCopyright()));
}

void gStartupWindow::ShowModal() {
  exec();  // a window that deletes itself on close is deleted by exec() before it returns
}

void gStartupWindow::Show() {
  if (!isVisible()) {
    show();
    return;
  }
  // Already up: bring it forward, back from the Dock or task bar if the user minimised it.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void gStartupWindow::Timer1_Action() {
  if (!gKestraneGlobals1::gDoneStartup) close();
}

void gStartupWindow::Timer2_Action() {
  gKestraneGlobals1::Global_PromptForLogFile();
}

void gStartupWindow::Canvas1_Paint(QPainter& g) {
  DrawUnscaled(g, StartupWindowIcon::MaskedIcon(PictureResources::_x_buttonicon(),
                                                PictureResources::_x_buttoniconmask()));
}

void gStartupWindow::Canvas2_Paint(QPainter& g) {
  DrawUnscaled(g, PictureResources::_x_iconmac());
}

void gStartupWindow::Canvas3_Paint(QPainter& g) {
  DrawUnscaled(g, PictureResources::_x_iconuniversal());
}

bool gStartupWindow::FileClose_Action() {
  close();
  return false;
}

void gStartupWindow::keyPressEvent(QKeyEvent* event) {
  if (IsModifierOnly(event->key())) {
    event->ignore();
    return;
  }
  close();
}

void gStartupWindow::mousePressEvent(QMouseEvent* /*event*/) {
  close();
}

void gStartupWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (!event->isAccepted()) return;
  // Closed is gone: its timers fire no more, and the next use of Instance() makes a new window.
  Timer1->stop();
  Timer2->stop();
  if (g_open == this) g_open = nullptr;
}
