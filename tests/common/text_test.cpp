// Interface texts and text helpers: byte-exact results, placeholders, masks and escapes.
#include <gtest/gtest.h>

#include <string>

#include "common/language_strings.h"
#include "common/str_helpers.h"

using namespace gKestraneGlobals1;
namespace ls = gKestraneLanguageStrings;

namespace {

// Pairs a function that returns an interface text with the exact bytes it must return, so one
// table can call every constant through the same pointer type.
struct TextCase {
  std::string (*constant)();
  const char* expected;
};

// Texts are compared byte for byte, so placeholders such as 88, 99, XX, YY and #kApplication_Name
// must stay in the default texts exactly as the FillPlaceholders tests below expect to find them.
TEST(LanguageStrings, EveryConstantGivesItsDefaultText) {
  const TextCase cases[] = {
      {ls::kCaption_Cancel, "Cancel"},
      {ls::kCaption_File, "File"},
      {ls::kCaption_Help, "Help"},
      {ls::kCaption_ShowHelp, "Show Help"},
      {ls::kCaption_PreparingToProcess88Items, "Preparing to process 88 items."},
      {ls::kCaption_Save, "Save"},
      {ls::kCaption_Clear, "Clear"},
      {ls::kCaption_SelectAll, "Select All"},
      {ls::kCaption_OK, "OK"},
      {ls::kCaption_About, "About #kApplication_Name"},
      {ls::kCaption_Logs, "Logs"},
      {ls::kCaption_Idle, "Idle..."},
      {ls::kText_DiskFull, "The disk is full."},
      {ls::kCaption_Source, "Source"},
      {ls::kCaption_Destination, "Destination"},
      {ls::kCaption_Completed, "Completed"},
      {ls::kCaption_MD5, "MD5"},
      {ls::kText_Processing88of99, "Processing 88 of 99"},
      {ls::kCaption_SHA1, "SHA1"},
      {ls::kCaption_SHA2, "SHA256"},
      {ls::kCaption_Created, "Created"},
      {ls::kCaption_Start, "Start"},
      {ls::kCaption_Stop, "Stop"},
      {ls::kCaption_MenuUsed, "Menu Used"},
      {ls::kCaption_WriteReport, "Write Report ..."},
      {ls::kCaption_XXofYYItemsSelected, "XX of YY Items Selected"},
      {ls::kCaption_Caches, "Caches"},
      {ls::kCaption_Areyousureyouwishtoquit, "Are you sure you wish to quit the program ?"},
      {Globals::kApplication_Name, "Tallowmere"},
  };
  // EXPECT_EQ rather than ASSERT_EQ, so one wrong text does not hide any of the ones after it.
  for (const TextCase& c : cases) EXPECT_EQ(c.constant(), c.expected);
}

TEST(LanguageStrings, CopyrightIsOneLineNamingTheMaker) {
  const std::string notice = ls::kText_KestraneCopyright();
  // rfind starting at position 0 can only match at 0, so this is a prefix check that never scans
  // the rest of the string.
  EXPECT_EQ(notice.rfind("Copyright", 0), 0u);
  EXPECT_NE(notice.find("Kestrane"), std::string::npos);
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_EQ(notice.find('\r'), std::string::npos);
}

// Each placeholder is replaced in the original text only, never in a value already put in: the
// order of the pairs cannot let one substitution feed the next.
TEST(LanguageStrings, PlaceholdersTakeOnlyTheirOwnValue) {
  struct Case {
    const char* first;
    const char* second;
    const char* expected;
  };
  const Case cases[] = {
      {"99", "150", "Processing 99 of 150"},  // 99 put in for 88 is not searched for "99"
      {"5", "99", "Processing 5 of 99"},
      {"199", "250", "Processing 199 of 250"},
      {"88", "88", "Processing 88 of 88"},
  };
  // The last case replaces "88" with "88" itself, which must leave the text as it was.
  for (const Case& c : cases) {
    EXPECT_EQ(ls::FillPlaceholders(ls::kText_Processing88of99(), {{"88", c.first}, {"99", c.second}}), c.expected);
  }
  // XX becomes "YY", and that inserted YY is left alone while the text's own YY becomes "12",
  // giving "YY of 12 Items Selected".
  EXPECT_EQ(ls::FillPlaceholders(ls::kCaption_XXofYYItemsSelected(), {{"XX", "YY"}, {"YY", "12"}}),
            "YY of 12 Items Selected");
  EXPECT_EQ(ls::FillPlaceholders(ls::kCaption_About(), {{"#kApplication_Name", Globals::kApplication_Name()}}),
            "About Tallowmere");
  // A text holding none of the keys comes back unchanged.
  EXPECT_EQ(ls::FillPlaceholders("no placeholder", {{"88", "1"}}), "no placeholder");
}

// concatenate joins its arguments as raw bytes: empty parts add nothing, and bytes that are not
// valid UTF-8 pass through unconverted.
TEST(LanguageStrings, ConcatenateJoinsBytesUnconverted) {
  EXPECT_EQ(ls::concatenate("a", "", "b"), "ab");
  EXPECT_EQ(ls::concatenate("", "", ""), "");
  EXPECT_EQ(ls::concatenate("x", "y"), "xy");
  const std::string latin1 = "caf\xE9";  // not UTF-8: kept as it is
  EXPECT_EQ(ls::concatenate(latin1, ".", "jpeg"), "caf\xE9.jpeg");
  // The input is built with an explicit length of 3 so the embedded NUL is kept; the invalid 0xFF
  // byte and the NUL must both come back as they went in.
  EXPECT_EQ(Str_MakeUTF(std::string("\xFF\x00z", 3)), std::string("\xFF\x00z", 3));
}

// " - " goes between the two texts only when both are non-empty; with one empty the other is
// returned alone, and with both empty the result is empty.
TEST(StrHyphenate, JoinsOnlyNonEmptyTexts) {
  struct Case {
    std::string first, second, expected;
  };
  const Case cases[] = {
      {"", "", ""},
      {"a", "", "a"},
      {"", "b", "b"},
      {"a", "b", "a - b"},
      {" ", "x", "  - x"},  // a blank is not empty
      {"\xC0\xC1", "\xFE", "\xC0\xC1 - \xFE"},
  };
  // Both inputs are streamed on failure, split by "|", so a failing case can be told apart even
  // when it holds a blank or raw bytes.
  for (const Case& c : cases) EXPECT_EQ(Str_Hyphenate(c.first, c.second), c.expected) << c.first << "|" << c.second;
}

// A mask of zeros pads to at least its width and never truncates: 7 with "000" gives "007", 1234
// gives "1234", and -3 keeps its sign before the padding as "-003". Without a mask there is no
// grouping, so 1500 prints as "1500".
TEST(StrFormat, MasksHashAndZeros) {
  struct Case {
    double number;
    const char* mask;  // nullptr: the one-argument form
    const char* expected;
  };
  const Case cases[] = {
      {0, nullptr, "0"},      {7, nullptr, "7"},      {999, nullptr, "999"},   {1000, nullptr, "1000"},
      {1500, nullptr, "1500"}, {0, "000", "000"},      {7, "000", "007"},       {42, "000", "042"},
      {999, "000", "999"},    {1000, "000", "1000"},  {1234, "000", "1234"},   {2147483647, "000", "2147483647"},
      {7, "#", "7"},          {-3, "000", "-003"},
  };
  for (const Case& c : cases) {
    // A null mask picks the one-argument overload, so both forms share one table.
    const std::string got = c.mask == nullptr ? Str_Format(c.number) : Str_Format(c.number, c.mask);
    EXPECT_EQ(got, c.expected) << c.number << " " << (c.mask ? c.mask : "(none)");
  }
}

// Each byte becomes two upper-case hex digits, high nibble first, so the output is exactly twice
// the input's length.
TEST(StrStringToHex, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(Str_StringToHex(""), "");
  EXPECT_EQ(Str_StringToHex(std::string("\x00\x0A\xFF\xA0\x10", 5)), "000AFFA010");
  std::string all;
  // All 256 byte values in order: the output must be 512 characters, starting "00010203" and
  // ending "FEFF".
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string hex = Str_StringToHex(all);
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  EXPECT_EQ(hex.substr(508), "FEFF");
}

// The result is wrapped in $'...' and every byte except '/' becomes a backslash and its octal
// value without leading zeros: 'a' (97) gives \141, tab (9) gives \11, NUL gives \0 and 0xFF gives
// \377.
TEST(StrEscapeChars, OctalEscapesEveryByteButSlash) {
  struct Case {
    std::string in;
    const char* expected;
  };
  const Case cases[] = {
      {"", "$''"},
      {"/", "$'/'"},
      {"a", "$'\\141'"},
      {std::string("\0", 1), "$'\\0'"},
      {"\t", "$'\\11'"},
      {"\xFF", "$'\\377'"},
      {"/tmp/a b", "$'/\\164\\155\\160/\\141\\40\\142'"},
      {"'", "$'\\47'"},  // an apostrophe cannot end the word early
  };
  // Only the inputs need an explicit length for NUL; the expected strings hold no NUL, so
  // comparing against a C string is enough.
  for (const Case& c : cases) EXPECT_EQ(Str_EscapeChars(c.in), c.expected);
}

}  // namespace
