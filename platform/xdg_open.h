// Running xdg-open ourselves, so that a desktop with no program for an item is heard of.
#pragma once

#include <QString>

#include "platform/desktop.h"

class QProcess;

namespace platform {

// On Linux with xdg-open on PATH: starts it on target (an absolute path or an address with a
// scheme) and returns at once, because in its generic mode it waits until the viewer is closed.
// on_refused follows when it cannot be started or exits saying it found nothing to open target
// with. The process returned deletes itself once it has ended; it is given no parent, so quitting
// the application neither kills it (nor the viewer it runs) nor waits for it, and with the event
// loop gone nothing is told afterwards.
// Elsewhere, or without xdg-open, nothing is started: nullptr.
QProcess* StartXdgOpen(const QString& target, OnRefused on_refused);

}  // namespace platform
