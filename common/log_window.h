// The floating "Logs" window that shows the diagnostic log when no file takes it.
#pragma once

#include <string_view>

#include <QWidget>

class QPlainTextEdit;

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  // The open log window, made and shown when none is open. Closing the window destroys it, so the
  // next line after that gets a new, empty one.
  static LogWindow* Instance();
  // The open log window, or nullptr; never makes one.
  static LogWindow* Existing();

  // The text area, which the user may also type into.
  QPlainTextEdit* EditField1() const { return edit_field_; }
  // Adds the line (UTF-8) and a line end after everything the area holds, whatever put it there.
  void AppendLine(std::string_view line);

 private:
  LogWindow();
  QPlainTextEdit* edit_field_;
};
