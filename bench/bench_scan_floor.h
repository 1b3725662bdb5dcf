// The floor a scan is measured against: every byte of the folder read, every match copied and hashed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_scan_corpus.h"
#include "platform/file_sync.h"
#include "platform/folder_item.h"

namespace benchscan {

// What no scan of the folder can do without: read each entry in the folder's order, and for each match
// write its copy while MD5, SHA-1 and SHA-256 (OpenSSL EVP, on this thread) take the same bytes, then
// flush the copy and its folder entry to the disk as the scan does before it records a copy.
// Returns the number of copies made.
inline int RunFloor(const Corpus& corpus, const std::string& out_folder) {
  if (::mkdir(out_folder.c_str(), 0755) != 0) Die("cannot create " + out_folder);
  constexpr std::size_t kBuffer = 1 << 20;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
  const std::array<const EVP_MD*, 3> kinds = {EVP_md5(), EVP_sha1(), EVP_sha256()};
  std::array<EVP_MD_CTX*, 3> digests{};
  for (auto& d : digests) d = EVP_MD_CTX_new();
  int copies = 0;
  for (const std::string& name : platform::FolderItem(corpus.folder).EntryNames()) {
    const std::string path = corpus.folder + "/" + name;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Die("cannot open " + path);
    const bool match = corpus.matching.count(name) != 0;
    int out = -1;
    if (match) {
      out = ::open((out_folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (out < 0) Die("cannot create a copy of " + name);
      for (std::size_t d = 0; d < digests.size(); ++d) EVP_DigestInit_ex(digests[d], kinds[d], nullptr);
    }
    for (;;) {
      const ssize_t n = ::read(in, buffer.get(), kBuffer);
      if (n < 0) Die("cannot read " + path);
      if (n == 0) break;
      if (!match) continue;
      for (EVP_MD_CTX* d : digests) EVP_DigestUpdate(d, buffer.get(), static_cast<std::size_t>(n));
      if (::write(out, buffer.get(), static_cast<std::size_t>(n)) != n) Die("cannot write a copy of " + name);
    }
    ::close(in);
    if (match) {
      unsigned char value[EVP_MAX_MD_SIZE];
      unsigned int size = 0;
      for (EVP_MD_CTX* d : digests) EVP_DigestFinal_ex(d, value, &size);
      if (!platform::SyncFile(out, name)) Die("cannot flush a copy of " + name);
      if (::close(out) != 0) Die("cannot close a copy of " + name);
      if (!platform::SyncFolder(out_folder)) Die("cannot flush " + out_folder);
      ++copies;
    }
  }
  for (EVP_MD_CTX* d : digests) EVP_MD_CTX_free(d);
  return copies;
}

}  // namespace benchscan
