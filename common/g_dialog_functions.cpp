// Global_Dialog: sizes a new message window to its message, shows it and gives its answer.
#include "common/g_dialog_functions.h"

#include <string>
#include <utility>

#include <QFontMetricsF>
#include <QString>

#include "common/dialog_height.h"
#include "common/g_dialog_window.h"
#include "common/language_strings.h"

namespace gDialogFunctions {
namespace {

Answerer& TestAnswerer() {
  static Answerer answerer;
  return answerer;
}

}  // namespace

bool Global_Dialog(std::string_view message, std::string_view first_caption,
                   std::string_view second_caption) {
  if (const Answerer& answer = TestAnswerer()) return answer(message, first_caption, second_caption);
  // Measured as one run in the label's own font, so the height suits what the label shows.
  const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
  const double width = QFontMetricsF(gDialogWindow::MessageFont()).horizontalAdvance(text);
  gDialogWindow window(message, DialogHeight(width), first_caption, second_caption);
  window.ShowModal();
  return window.result;
}

bool Global_Dialog(std::string_view message) {
  const std::string ok = gKestraneLanguageStrings::kCaption_OK();
  return Global_Dialog(message, ok, ok);
}

void SetAnswererForTesting(Answerer answerer) {
  TestAnswerer() = std::move(answerer);
}

}  // namespace gDialogFunctions
