// The digest classes: parts add up to the whole, and a finished digest takes nothing more.
#include <gtest/gtest.h>

#include <string>

#include "platform/hash.h"

namespace {

std::string Hex(const std::string& raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : raw) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// The FIPS 180-2 million "a"s, given in parts of awkward sizes that straddle every block boundary.
template <typename D>
std::string DigestOfAMillionAsInParts() {
  const std::string a(1000000, 'a');
  D digest;
  std::size_t at = 0;
  for (std::size_t step = 1; at < a.size(); step = step * 3 + 1) {
    const std::size_t n = std::min(step % 4099, a.size() - at);
    EXPECT_TRUE(digest.Update(std::string_view(a).substr(at, n)).ok());
    at += n;
  }
  EXPECT_TRUE(digest.Update("").ok());  // an empty update changes nothing
  std::string raw;
  EXPECT_TRUE(digest.Final(raw).ok());
  return raw;
}

TEST(Digest, PartsGiveTheDigestOfTheWhole) {
  EXPECT_EQ(Hex(DigestOfAMillionAsInParts<platform::MD5>()), "7707d6ae4e027c70eea2a935c2296f21");
  EXPECT_EQ(Hex(DigestOfAMillionAsInParts<platform::SHA1>()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Hex(DigestOfAMillionAsInParts<platform::SHA_256>()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Digest, AFinishedDigestRefusesMoreAndSaysWhich) {
  platform::SHA1 digest;
  std::string raw;
  ASSERT_TRUE(digest.Final(raw).ok());
  EXPECT_EQ(raw.size(), 20u);
  const platform::Status more = digest.Update("abc");
  EXPECT_FALSE(more.ok());
  EXPECT_NE(more.message().find("SHA-1"), std::string::npos) << more.message();
  std::string again = "untouched";
  EXPECT_FALSE(digest.Final(again).ok());
  EXPECT_EQ(again, "untouched");
}

}  // namespace
