// A folder path shortened in its middle to fit a label, so that the folder's own name stays in view.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace scanner {

// path as it is when it fits box in font, wrapped at word boundaries as a word-wrapped label wraps it.
// Otherwise folders in its middle give way to "…". The last name is always whole and the first folder
// is kept where there is room for it; then as many of the last folders as fit, then of the first ones
// ("/home/…/com.apple.safari/Webpage Previews"). A last name too long to fit on its own is shown by
// its end, after "…".
QString ElideFolderPath(const QString& path, const QFont& font, QSize box);

}  // namespace scanner
