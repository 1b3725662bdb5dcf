// Answers the message dialog in place of a person for one test, and notes every question asked.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/g_dialog_functions.h"

namespace tmtest {

class ScriptedDialog {
 public:
  struct Question {
    std::string message, first_caption, second_caption;
  };

  ScriptedDialog() {
    gDialogFunctions::SetAnswererForTesting(
        [this](std::string_view message, std::string_view first, std::string_view second) {
          asked.push_back({std::string(message), std::string(first), std::string(second)});
          if (answers.empty()) return false;  // like Escape
          const bool answer = answers.front();
          answers.pop_front();
          return answer;
        });
  }
  ~ScriptedDialog() { gDialogFunctions::SetAnswererForTesting(nullptr); }
  ScriptedDialog(const ScriptedDialog&) = delete;
  ScriptedDialog& operator=(const ScriptedDialog&) = delete;

  std::deque<bool> answers;  // given in order; false once they run out
  std::vector<Question> asked;
};

}  // namespace tmtest
