// Digests over OpenSSL's EVP interface.
#include "platform/hash.h"
#include "platform/openssl_error.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace platform {
namespace {

const EVP_MD* Method(Digest::Algorithm algorithm) {
  switch (algorithm) {
    case Digest::Algorithm::kMD5:
      return EVP_md5();
    case Digest::Algorithm::kSHA1:
      return EVP_sha1();
    case Digest::Algorithm::kSHA256:
      return EVP_sha256();
  }
  // Reached only by a value outside the three enumerators.
  return nullptr;
}

}  // namespace

// Owns the library context, freed when the digest goes; finished is set once Final has run.
struct Digest::Context {
  EVP_MD_CTX* ctx = nullptr;
  bool finished = false;
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Digest::Digest(Algorithm algorithm) : algorithm_(algorithm), context_(std::make_unique<Context>()) {
  context_->ctx = EVP_MD_CTX_new();
  if (context_->ctx == nullptr) {
    // A library failure is not thrown: it is kept in status_, and Update and Final return it from
    // then on.
    status_ = LibraryFailure(std::string("cannot start the ") + Name() + " digest");
    return;
  }
  // A provider set-up that forbids the algorithm (a FIPS-only configuration refuses MD5) fails here.
  if (EVP_DigestInit_ex(context_->ctx, Method(algorithm), nullptr) != 1)
    status_ = LibraryFailure(std::string("cannot start the ") + Name() + " digest");
}

Digest::~Digest() = default;
// A move leaves the source with a null context_, which Update and Final treat the same as a
// finished digest.
Digest::Digest(Digest&& other) noexcept = default;
Digest& Digest::operator=(Digest&& other) noexcept = default;

const char* Digest::Name() const {
  switch (algorithm_) {
    case Algorithm::kMD5:
      return "MD5";
    case Algorithm::kSHA1:
      return "SHA-1";
    case Algorithm::kSHA256:
      return "SHA-256";
  }
  return "unknown";
}

Status Digest::Update(std::string_view data) {
  // The first failure sticks: once status_ holds one, no more bytes reach the library.
  if (!status_.ok()) return status_;
  if (context_ == nullptr || context_->finished)
    return status_ = Status::Fail(std::string("the ") + Name() + " digest is already finished");
  if (EVP_DigestUpdate(context_->ctx, data.data(), data.size()) != 1)
    status_ = LibraryFailure(std::string("cannot add bytes to the ") + Name() + " digest");
  return status_;
}

Status Digest::Final(std::string& digest) {
  if (!status_.ok()) return status_;
  if (context_ == nullptr || context_->finished)
    return status_ = Status::Fail(std::string("the ") + Name() + " digest is already finished");
  unsigned char raw[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // finished is set before the library call, so a Final that failed cannot be tried again on the
  // same context.
  context_->finished = true;
  if (EVP_DigestFinal_ex(context_->ctx, raw, &size) != 1)
    return status_ = LibraryFailure(std::string("cannot finish the ") + Name() + " digest");
  // size is the algorithm's own length, 32 for SHA-256, and raw is sized to EVP_MAX_MD_SIZE, the
  // largest the library gives.
  digest.assign(reinterpret_cast<const char*>(raw), size);
  return Status::Ok();
}

}  // namespace platform
