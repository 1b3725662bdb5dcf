// The source link's path: whole when it fits, else its middle gives way and the last name stays whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include <QFontMetrics>
#include <QRegularExpression>

#include "scanner/path_elision.h"

using scanner::ElideFolderPath;
using testing::EndsWith;
using testing::StartsWith;

namespace {

// The link label's box and a font of the platform's interface size, bold as the link is.
const QSize kBox(180, 40);

QFont LinkFont() {
  QFont font;
  font.setBold(true);
  return font;
}

// Shown whole within the box, wrapped as the label wraps it.
bool FitsTheBox(const QString& text) {
  const QRect needed = QFontMetrics(LinkFont())
                           .boundingRect(QRect(0, 0, kBox.width(), INT_MAX),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return needed.width() <= kBox.width() && needed.height() <= kBox.height();
}

std::string Std(const QString& text) {
  return text.toStdString();
}

TEST(ElideFolderPath, AShortPathShowsAsItIs) {
  for (const char* path : {"/tmp/tallowmere-demo/Webpage Previews", "/", "/Volumes/Case 17"}) {
    EXPECT_EQ(Std(ElideFolderPath(QString::fromUtf8(path), LinkFont(), kBox)), path);
  }
}

// A path of over 400 characters, as nested evidence mounts give: its start, "…", and its end whole.
TEST(ElideFolderPath, ALongPathKeepsItsStartAndItsLastFolders) {
  QString path = QStringLiteral("/home");
  for (int i = 0; path.size() < 380; ++i) path += QStringLiteral("/evidence-%1-mounted").arg(i);
  path += QStringLiteral("/Library/Caches/com.apple.safari/Webpage Previews");
  ASSERT_GT(path.size(), 400);
  const QString shown = ElideFolderPath(path, LinkFont(), kBox);
  SCOPED_TRACE(Std(shown));
  EXPECT_TRUE(FitsTheBox(shown));
  EXPECT_THAT(Std(shown), StartsWith("/home/"));
  EXPECT_THAT(Std(shown), EndsWith("/Webpage Previews"));
  const qsizetype cut = shown.indexOf(QStringLiteral("/\u2026/"));
  ASSERT_GE(cut, 0);
  // Both sides are whole folders of the path, and nothing is added or repeated.
  EXPECT_TRUE(path.startsWith(shown.left(cut + 1)));
  EXPECT_TRUE(path.endsWith(shown.mid(cut + 2)));
  EXPECT_LT(shown.size(), path.size());
}

// A last name too long for the box by itself: the end of it is shown, the part names tell apart.
TEST(ElideFolderPath, ALastNameTooLongForTheBoxShowsItsEnd) {
  const QString name = QStringLiteral("previews-").repeated(40) + QStringLiteral("case-17");
  const QString shown = ElideFolderPath(QStringLiteral("/home/") + name, LinkFont(), kBox);
  SCOPED_TRACE(Std(shown));
  EXPECT_TRUE(FitsTheBox(shown));
  EXPECT_THAT(Std(shown), StartsWith("\u2026"));
  EXPECT_THAT(Std(shown), EndsWith("previews-case-17"));
}

}  // namespace
