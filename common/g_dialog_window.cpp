// The message window's layout, keys, buttons and icon.
#include "common/g_dialog_window.h"

#include <algorithm>
#include <string>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialog_icon.h"
#include "common/language_strings.h"
#include "common/menu_bar.h"
#include "common/picture_resources.h"
#include "platform/int_convert.h"
#include "platform/text_compare.h"

namespace {

namespace ls = gKestraneLanguageStrings;

constexpr int kDesignHeight = 220;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

gDialogWindow::gDialogWindow(std::string_view message, std::int32_t height, std::string_view first_caption,
                             std::string_view second_caption)
    : QDialog(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
  Layout();
  CreateControls();
  AddMenuHandlers();

  QPushButton* second = PushButton3[0];
  if (!platform::EqualsIgnoreCase(second_caption, ls::kCaption_OK())) {
    second->setEnabled(true);
    second->setVisible(true);
    second->setText(Q(second_caption));
  } else {
    second->setEnabled(false);
    second->setVisible(false);
  }
  PushButton3[1]->setText(Q(first_caption));
  StaticText1->setText(Q(message));

  // The label stretches and the buttons move down by what the height adds to the design's.
  const int h = std::clamp<std::int32_t>(height, 205, 32000);
  const int grow = h - kDesignHeight;
  content_->setFixedSize(300, h);
  StaticText1->setGeometry(10, 145, 280, std::max(0, 25 + grow));
  PushButton3[1]->move(160, 175 + grow);
  PushButton3[0]->move(10, 175 + grow);
}

void gDialogWindow::ShowModal() {
  exec();
}

QFont gDialogWindow::MessageFont() {
  QFont font;  // the platform's interface font, a little smaller, as the small system font is
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
  return font;
}

void gDialogWindow::Layout() {
  setWindowTitle(Q(Globals::kApplication_Name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menus = new MenuBar1(this);
#ifdef Q_OS_MACOS
  layout->setMenuBar(menus);  // there the menu bar is the screen's, not the window's
#else
  // A question in a small window shows no menus of its own; while it asks, nothing but its answers
  // can be chosen. File > Close still answers it by its shortcut.
  menus->hide();
  if (QAction* close = FileClose()) addAction(close);
#endif
  // The user cannot resize the window: it is as large as its menu bar and its fixed-size content.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  content_ = new QWidget(this);
  content_->setFixedSize(300, kDesignHeight);
  content_->setAutoFillBackground(true);
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  content_->setPalette(palette);
  layout->addWidget(content_);
}

void gDialogWindow::CreateControls() {
  StaticText1 = new QLabel(content_);
  StaticText1->setGeometry(10, 145, 280, 25);
  StaticText1->setTextFormat(Qt::PlainText);  // a message is shown as it is, never as markup
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  StaticText1->setFont(MessageFont());
  QPalette text = StaticText1->palette();
  text.setColor(QPalette::WindowText, Qt::black);
  StaticText1->setPalette(text);

  Canvas1 = new QWidget(content_);
  Canvas1->setGeometry(86, 9, 128, 128);
  Canvas1->setFocusPolicy(Qt::NoFocus);
  Canvas1->installEventFilter(this);

  const std::array<QRect, 2> places = {QRect(10, 175, 130, 30), QRect(160, 175, 130, 30)};
  const std::array<std::string, 2> captions = {ls::kCaption_Cancel(), ls::kCaption_OK()};
  for (int index : {1, 0}) {
    auto* button = new QPushButton(Q(captions[index]), content_);
    button->setGeometry(places[index]);
    button->setFont(MessageFont());
    // Return and Enter answer through the window's own keys, whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(index == 1);
    connect(button, &QPushButton::clicked, this, [this, index] { PushButton3_Action(index); });
    PushButton3[index] = button;
  }
  setTabOrder(PushButton3[1], PushButton3[0]);
}

void gDialogWindow::AddMenuHandlers() {
  if (QAction* close = FileClose()) connect(close, &QAction::triggered, this, [this] { FileClose_Action(); });
}

void gDialogWindow::CloseWith(bool answer) {
  result = answer;
  done(answer ? QDialog::Accepted : QDialog::Rejected);
}

void gDialogWindow::PushButton3_Action(int index) {
  CloseWith(index == 1);
}

bool gDialogWindow::FileClose_Action() {
  close();  // the answer stays false
  return false;
}

void gDialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CloseWith(true);
      return;
    case Qt::Key_Escape:
      CloseWith(false);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void gDialogWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) Event_Deactivate();
}

// The question stays in front of everything of ours until it is answered.
void gDialogWindow::Event_Deactivate() {
  if (isVisible()) raise();
}

void gDialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Event_Resized();
}

void gDialogWindow::Event_Resized() {
  if (content_ == nullptr || Canvas1 == nullptr) return;  // not built yet
  const double left =
      static_cast<double>(content_->width()) / 2.0 - static_cast<double>(Canvas1->width()) / 2.0;
  Canvas1->move(platform::DoubleToInt32(left), Canvas1->y());
}

bool gDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Canvas1 && event->type() == QEvent::Paint) {
    QPainter g(Canvas1);
    Canvas1_Paint(g);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Built anew at every paint at the canvas's size, whatever the size of the picture files. With
// either picture missing the icon area stays empty; the dialog works the same.
void gDialogWindow::Canvas1_Paint(QPainter& g) {
  const QImage icon = gDialogFunctions::MaskedIcon(PictureResources::_x_iconaction(),
                                                   PictureResources::_x_iconactionmask(), Canvas1->size());
  if (!icon.isNull()) g.drawImage(0, 0, icon);
}
