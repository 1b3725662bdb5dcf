// The module variables that start-up sets once and other parts of the program read.
#pragma once

#include <string>

namespace gKestraneGlobals1 {

// True when "/usr/bin/sudo" does not exist; no preferences file is read or written then.
extern bool gCDBuild;
// Ends each line the diagnostic log adds to the "Logs" window: Chr(13) once start-up has set it.
extern std::string cr;
// True once the main window has been shown; never set back. From then on the start-up window no
// longer closes itself, because it is serving as the About window.
extern bool gDoneStartup;

}  // namespace gKestraneGlobals1
