// LogWindow: one monospace text area filling a small floating window.
#include "common/log_window.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/language_strings.h"

namespace {

QPointer<LogWindow> g_window;

}  // namespace

LogWindow* LogWindow::Instance() {
  if (g_window.isNull()) {
    g_window = new LogWindow();
    g_window->show();
  }
  return g_window.data();
}

LogWindow* LogWindow::Existing() {
  return g_window.data();
}

// A floating window above all others, resizable, with a close and a minimise button only.
LogWindow::LogWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      edit_field_(new QPlainTextEdit(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(gKestraneLanguageStrings::kCaption_Logs()));
  resize(300, 300);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);

  edit_field_->setObjectName(QStringLiteral("EditField1"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  edit_field_->setFont(font);
  QPalette colours = edit_field_->palette();
  colours.setColor(QPalette::Text, Qt::black);
  colours.setColor(QPalette::Base, Qt::white);
  edit_field_->setPalette(colours);
  edit_field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // wrapped: there is no horizontal scroll bar
  edit_field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_field_->setTabChangesFocus(true);

  // The area fills the window but for a 20-pixel strip along the bottom, at every size.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 20);
  layout->addWidget(edit_field_);
}

void LogWindow::AppendLine(std::string_view line) {
  QTextCursor end(edit_field_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) + QLatin1Char('\n'));
}
