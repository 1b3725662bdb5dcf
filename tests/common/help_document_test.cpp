// The help document: built into the Resources folder, every character of help.md kept, no line wrapped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <QBuffer>
#include <QPdfWriter>

#include "common/resources_folder.h"
#include "resources/help_layout.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(HelpDocument, IsAPdfInTheResourcesFolder) {
  const std::optional<platform::FolderItem> help =
      gKestraneGlobals1::FS_GetResourcesFolder().Child("Help File.pdf");
  ASSERT_TRUE(help.has_value());
  ASSERT_TRUE(help->Exists());
  const std::string bytes = tmtest::ReadFile(help->AbsolutePath());
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);  // the writer finished the file
}

// help.md read and laid out on pages as the build does it.
class HelpText : public testing::Test {
 protected:
  void SetUp() override {
    const std::string markdown = tmtest::ReadFile(TALLOWMERE_HELP_MARKDOWN);
    ASSERT_FALSE(markdown.empty());
    help_layout::Load(document, QString::fromStdString(markdown));
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    help_layout::Paginate(document, writer);
  }

  QTextDocument document;
  QBuffer buffer;
  QPdfWriter writer{&buffer};
};

// Markdown takes "_" and "\" as markup: a pair of "_" would vanish and underline what lies between.
TEST_F(HelpText, KeepsEveryUnderscoreAndBackslashAsWritten) {
  const std::string text = document.toPlainText().simplified().toStdString();
  const char* const sentences[] = {
      R"(each of the characters \ / * ? " < > | and every control character (DEL and U+0080 to U+009F among them) becomes "_",)",
      R"(the other characters that a drive refuses become "_", bytes that are not UTF-8 among them,)",
      R"(one named "ext.jp\xffg", whose seventh byte is not UTF-8, gives "google - 421.jp_g")",
      R"("root - 14.12.26 2104 1", "jane.doe - 12_14_26 911 PM 1")",
      R"(each also with "_thumbnail" (facebook_thumbnail, and so on).)",
      R"(as a thumbnail (facebook_thumbnail).)",
      R"(\x followed by two hexadecimal digits, for example \x1b)",
  };
  for (const char* sentence : sentences) EXPECT_THAT(text, testing::HasSubstr(sentence));
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      EXPECT_FALSE(it.fragment().charFormat().fontUnderline())
          << "nothing in the help is underlined: " << it.fragment().text().toStdString();
}

// The example log and the other code lines stand for lines of a file: each keeps one line of the page.
TEST_F(HelpText, EveryCodeLineKeepsOneLineOfThePage) {
  ASSERT_GT(document.pageCount(), 1);
  int code_lines = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!help_layout::IsCode(block)) continue;
    ++code_lines;
    EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
  }
  EXPECT_GE(code_lines, 8) << "the example log is made of code lines";
}

}  // namespace
