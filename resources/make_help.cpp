// Renders the help document's Markdown text into "Help File.pdf".
#include <cstdio>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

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
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10);
  document.setDefaultFont(font);
  document.setMarkdown(QString::fromUtf8(source.readAll()), QTextDocument::MarkdownDialectGitHub);

  const QString output = QString::fromLocal8Bit(argv[2]);
  {
    QPdfWriter writer(output);
    writer.setTitle(QStringLiteral("Tallowmere Help"));
    writer.setCreator(QStringLiteral("Tallowmere"));
    // QTextDocument::print keeps a 2 cm margin of its own inside the page, which is all it needs.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    document.print(&writer);
  }  // the writer finishes the file when it goes
  QFile written(output);
  if (!written.exists() || written.size() == 0) {
    std::fprintf(stderr, "make_help: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
