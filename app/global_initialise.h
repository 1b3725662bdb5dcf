// The start-up initialisation run by the application's Open event.
#pragma once

#include <QString>

namespace gKestraneGlobals1 {

// "About " and the application's name, as the About item and its chronology entry read.
QString AboutCaption();

// Notes whether "/usr/bin/sudo" exists, sets the line end of the "Logs" window and the About item's
// caption, reads the preferences, shows the start-up window modally until it closes, runs the
// hooks and writes the preferences back.
void Global_Initialise();

}  // namespace gKestraneGlobals1
