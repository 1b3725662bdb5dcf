// A text file written line by line, every line handed to the OS as soon as it is written.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

class TextOutputStream {
 public:
  enum class Mode {
    kCreate,     // create, or empty an existing file
    kCreateNew,  // create; fail when anything of that name exists
    kAppend,     // add at the end; create when missing
  };

  TextOutputStream() = default;
  ~TextOutputStream();
  TextOutputStream(TextOutputStream&& other) noexcept;
  TextOutputStream& operator=(TextOutputStream&& other) noexcept;
  TextOutputStream(const TextOutputStream&) = delete;
  TextOutputStream& operator=(const TextOutputStream&) = delete;

  // Opens path; on failure the stream is closed and status() says why.
  static TextOutputStream Open(const std::string& path, Mode mode);

  bool IsOpen() const { return fd_ >= 0; }
  const Status& status() const { return status_; }

  // Writes the bytes as given, then "\n". Unbuffered: the line is in the file when this returns.
  Status WriteLine(std::string_view line);
  Status Write(std::string_view text);
  Status Close();

 private:
  int fd_ = -1;
  std::string path_;
  Status status_;
};

}  // namespace platform
