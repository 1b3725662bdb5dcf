// Renders the help document's Markdown text into "Help File.pdf".
#include <cstdio>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include "resources/help_layout.h"

namespace {

// Draws every page of the laid-out document within its margins, numbered at the bottom right as
// QTextDocument::print numbers them.
void DrawPages(const QTextDocument& document, QPdfWriter& writer) {
  QPainter painter(&writer);
  const QSizeF text_area = document.pageSize();
  const double margin = help_layout::MarginPixels(writer);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);  // never the desktop theme's text colour
  for (int i = 0; i < document.pageCount(); ++i) {
    if (i > 0) writer.newPage();
    const double top = i * text_area.height();
    painter.save();
    painter.translate(margin, margin - top);
    context.clip = QRectF(QPointF(0, top), text_area);
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.setFont(document.defaultFont());
    painter.drawText(QRectF(margin, margin + text_area.height(), text_area.width(), margin / 2),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_help <help.md> <output.pdf>\n");
    return 2;
  }
  // Laying out text needs a GUI application, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_help: cannot read %s: %s\n", argv[1], qPrintable(source.errorString()));
    return 1;
  }
  QTextDocument document;
  help_layout::Load(document, QString::fromUtf8(source.readAll()));

  const QString output = QString::fromLocal8Bit(argv[2]);
  {
    QPdfWriter writer(output);
    writer.setTitle(QStringLiteral("Tallowmere Help"));
    writer.setCreator(QStringLiteral("Tallowmere"));
    help_layout::Paginate(document, writer);
    DrawPages(document, writer);
  }  // the writer finishes the file when it goes
  QFile written(output);
  if (!written.exists() || written.size() == 0) {
    std::fprintf(stderr, "make_help: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
