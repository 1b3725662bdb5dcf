// gDialogFunctions: the program's one modal message and question box, and a seam to answer it in tests.
#pragma once

#include <functional>
#include <string_view>

namespace gDialogFunctions {

// Shows the message with two buttons, modally, and waits. True for the first button, Return or
// Enter; false for the second button, Escape or File > Close. A second caption equal to "OK" (the
// text of kCaption_OK, in any letter case) shows the first button alone. GUI thread only.
bool Global_Dialog(std::string_view message, std::string_view first_caption, std::string_view second_caption);
// The message with a single OK button.
bool Global_Dialog(std::string_view message);

// Answers every Global_Dialog in place of a person (tests only): it gets the message and the two
// captions and gives the answer. An empty function puts the real dialog back.
using Answerer = std::function<bool(std::string_view message, std::string_view first_caption,
                                    std::string_view second_caption)>;
void SetAnswererForTesting(Answerer answerer);

}  // namespace gDialogFunctions
