// The MD5, SHA-1 and SHA-256 digests of a stream of bytes given a part at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// One running digest. A new object starts empty; Update adds bytes; Final gives the raw digest of
// every byte added. The algorithm's library types stay inside the source file.
class Digest {
 public:
  enum class Algorithm { kMD5, kSHA1, kSHA256 };

  explicit Digest(Algorithm algorithm);
  ~Digest();
  Digest(Digest&& other) noexcept;
  Digest& operator=(Digest&& other) noexcept;
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  Status Update(std::string_view data);
  // The raw digest (16 bytes for MD5, 20 for SHA-1, 32 for SHA-256). Call it once: afterwards the
  // object accepts nothing more.
  Status Final(std::string& digest);

  const char* Name() const;

 private:
  struct Context;
  Algorithm algorithm_;
  std::unique_ptr<Context> context_;
  Status status_;  // the first failure; every later call reports it again
};

// RFC 1321.
class MD5 : public Digest {
 public:
  MD5() : Digest(Algorithm::kMD5) {}
};

// FIPS 180-2.
class SHA1 : public Digest {
 public:
  SHA1() : Digest(Algorithm::kSHA1) {}
};

// FIPS 180-2.
class SHA_256 : public Digest {
 public:
  SHA_256() : Digest(Algorithm::kSHA256) {}
};

}  // namespace platform
