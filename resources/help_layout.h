// How help.md becomes the pages of "Help File.pdf", shared by the build's make_help and its test.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace help_layout {

constexpr double kTextPoints = 10;
// Code blocks show run-log lines, whose records must keep one line of the page each, as in the log;
// at this size the longest example line fits the text width with room to spare.
constexpr double kCodePoints = 8.5;
constexpr double kMarginMillimetres = 20;

// A line of an indented or fenced code block: the Markdown reader marks each with a language.
inline bool IsCode(const QTextBlock& block) {
  return block.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage);
}

// Reads the Markdown text into document with the help's fonts. The fonts are named, not left to the
// platform, so that every machine with fonts-dejavu-core makes the same pages.
inline void Load(QTextDocument& document, const QString& markdown) {
  QFont text(QStringLiteral("DejaVu Sans"));
  text.setPointSizeF(kTextPoints);
  document.setDefaultFont(text);
  document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  QTextCharFormat code;
  code.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
  code.setFontFixedPitch(true);
  code.setFontPointSize(kCodePoints);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!IsCode(block)) continue;
    QTextCursor cursor(block);
    cursor.mergeBlockCharFormat(code);  // so an empty line is as high as the others
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(code);
  }
}

// The width of the margins round every page, in the device's pixels.
inline double MarginPixels(const QPagedPaintDevice& device) {
  return kMarginMillimetres / 25.4 * device.logicalDpiY();
}

// Lays the document out on A4 pages of device, in the device's own units, so that what is measured
// here is what the pages show. The page size is the text area within the margins: the layout would
// take a document margin in screen pixels and scale it to the device, so the pages are placed within
// their margins when they are drawn instead.
inline void Paginate(QTextDocument& document, QPagedPaintDevice& device) {
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                   QPageLayout::Millimeter));
  document.documentLayout()->setPaintDevice(&device);
  document.setDocumentMargin(0);
  const double margin = MarginPixels(device);
  document.setPageSize(QSizeF(device.width() - 2 * margin, device.height() - 2 * margin));
}

}  // namespace help_layout
