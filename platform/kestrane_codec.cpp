// The preferences encoding over OpenSSL's EVP interface.
#include "platform/kestrane_codec.h"
#include "platform/openssl_error.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <utility>

namespace platform {
namespace {

// Lets unique_ptr free the cipher context on every return path, including the failures inside the
// slicing loop.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// In counter mode encoding and decoding are the same operation.
Status ApplyKeystream(std::string_view data, std::string_view key, std::string& out) {
  // Receives the SHA-256 digest of the caller's key: 32 bytes, exactly an AES-256 key, whatever
  // the key's length.
  unsigned char cipher_key[32];
  unsigned int key_length = 0;
  if (EVP_Digest(key.data(), key.size(), cipher_key, &key_length, EVP_sha256(), nullptr) != 1)
    return LibraryFailure("cannot derive the encoding key");
  const unsigned char counter[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  const bool started =
      ctx != nullptr && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, cipher_key, counter) == 1;
  // Wiped before the start is checked, so the derived key leaves the stack on the failure path
  // too.
  OPENSSL_cleanse(cipher_key, sizeof cipher_key);
  if (!started) return LibraryFailure("cannot start the encoding");

  // Sized to the input, since counter mode gives one output byte per input byte; each slice fills
  // it in place at offset done.
  std::string result(data.size(), '\0');
  std::size_t done = 0;
  while (done < data.size()) {
    // EVP counts in int; longer data goes through in slices.
    const int slice = static_cast<int>(std::min<std::size_t>(data.size() - done, INT_MAX / 2));
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(result.data() + done), &written,
                          reinterpret_cast<const unsigned char*>(data.data() + done), slice) != 1 ||
        written != slice)
      return LibraryFailure("cannot encode the data");
    done += static_cast<std::size_t>(slice);
  }
  int tail = 0;
  unsigned char scratch[16];
  // Counter mode has nothing left to emit here, so a nonzero tail counts as failure; scratch only
  // receives it.
  if (EVP_EncryptFinal_ex(ctx.get(), scratch, &tail) != 1 || tail != 0)
    return LibraryFailure("cannot finish the encoding");
  // out is replaced only on success; any failure leaves it as it was.
  out = std::move(result);
  return Status::Ok();
}

}  // namespace

Status KestraneEncode(std::string_view data, std::string_view key, std::string& encoded) {
  return ApplyKeystream(data, key, encoded);
}

Status KestraneDecode(std::string_view data, std::string_view key, std::string& decoded) {
  return ApplyKeystream(data, key, decoded);
}

}  // namespace platform
