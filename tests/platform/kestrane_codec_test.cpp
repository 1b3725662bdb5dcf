// The preferences encoding: exact round trips, unchanged lengths, and output that depends on the key.
#include <gtest/gtest.h>

#include <string>

#include "platform/kestrane_codec.h"

using platform::KestraneDecode;
using platform::KestraneEncode;

namespace {

// Both helpers fail the test through EXPECT_TRUE when the codec returns an error, and return
// whatever was left in out.
std::string Encode(const std::string& data, const std::string& key) {
  std::string out;
  EXPECT_TRUE(KestraneEncode(data, key, out).ok());
  return out;
}

std::string Decode(const std::string& data, const std::string& key) {
  std::string out;
  EXPECT_TRUE(KestraneDecode(data, key, out).ok());
  return out;
}

TEST(KestraneCodec, DecodingWithTheSameKeyGivesTheDataBackAtTheSameLength) {
  std::string binary;
  // The value i * 7 is cut to a char, so all 256 byte values appear many times, over a length far
  // beyond the 16-letter keys.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7);
  const struct {
    const char* what;
    std::string data, key;
  } cases[] = {
      {"empty data", "", "HOLMFIRTHQUAVERS"},
      {"a 16-letter session key", "@ABCDEFGHIJKLXYY", "HOLMFIRTHQUAVERS"},
      {"one byte", "x", "KEY"},
      {"NUL bytes, empty key", std::string(33, '\0'), ""},
      {"long binary data", binary, "@@@@@@@@@@@@@@@@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string encoded = Encode(c.data, c.key);
    // The encoding adds no header or padding: the output length equals the input length, zero
    // included.
    EXPECT_EQ(encoded.size(), c.data.size());
    EXPECT_EQ(Decode(encoded, c.key), c.data);
  }
}

// Neither readable name in the body may appear in the output. Keys that differ only in their last
// letter must give different output and must not decode each other's.
TEST(KestraneCodec, TheEncodingHidesTheDataAndDependsOnTheKey) {
  const std::string body = std::string("\0\0\0\x09gRootPass\0\0\0\x12", 17) + "EmptyAdminEntryVal";
  const std::string a = Encode(body, "ABCDEFGHIJKLMNOP");
  const std::string b = Encode(body, "ABCDEFGHIJKLMNOQ");
  EXPECT_EQ(a.find("gRootPass"), std::string::npos);
  EXPECT_EQ(a.find("EmptyAdminEntryVal"), std::string::npos);
  EXPECT_NE(a, b) << "one letter of the key changes the output";
  EXPECT_NE(Decode(a, "ABCDEFGHIJKLMNOQ"), body) << "another key does not decode it";
  // For the same data and key, encoding gives the same bytes each time.
  EXPECT_EQ(Encode(body, "ABCDEFGHIJKLMNOP"), a) << "the same key encodes the same way every time";
}

}  // namespace
