// TextOutputStream over POSIX file descriptors.
#include "platform/text_output_stream.h"

#include "platform/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

TextOutputStream::~TextOutputStream() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from stream is left with fd_ -1, so its destructor and Close do nothing.
TextOutputStream::TextOutputStream(TextOutputStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), status_(std::move(other.status_)) {}

TextOutputStream& TextOutputStream::operator=(TextOutputStream&& other) noexcept {
  if (this != &other) {
    // The descriptor held here is closed before taking over other's; the self check keeps a
    // self-move from closing its own.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    status_ = std::move(other.status_);
  }
  return *this;
}

TextOutputStream TextOutputStream::Open(const std::string& path, Mode mode) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
  switch (mode) {
    case Mode::kCreate: flags |= O_TRUNC; break;
    case Mode::kCreateNew: flags |= O_EXCL; break;
    case Mode::kAppend: flags |= O_APPEND; break;
  }
  TextOutputStream stream;
  stream.path_ = path;
  // O_NONBLOCK keeps a FIFO of that name from blocking the open; it is cleared straight after.
  stream.fd_ = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
  if (stream.fd_ < 0) {
    stream.status_ = Status::FromErrno("cannot open " + path, errno);
    return stream;
  }
  // Clearing O_NONBLOCK lets later writes to a FIFO or pipe wait for room rather than fail with
  // EAGAIN.
  const int fl = ::fcntl(stream.fd_, F_GETFL);
  if (fl >= 0) ::fcntl(stream.fd_, F_SETFL, fl & ~O_NONBLOCK);
  return stream;
}

Status TextOutputStream::Write(std::string_view text) {
  if (fd_ < 0) return Status::Fail("cannot write " + path_ + ": the file is not open");
  Status written = WriteAll(fd_, text, path_);
  // Only failures are stored, so an earlier failure stays in status() after later writes succeed.
  if (!written.ok()) status_ = written;
  return written;
}

Status TextOutputStream::WriteLine(std::string_view line) {
  std::string buffer;
  buffer.reserve(line.size() + 1);
  buffer.append(line);
  buffer.push_back('\n');
  return Write(buffer);  // one write, so a line is never split by another writer
}

Status TextOutputStream::Close() {
  if (fd_ < 0) return Status::Ok();
  const int fd = std::exchange(fd_, -1);
  // fd_ is cleared before close, so a failed close is never retried; the failure is both returned
  // and kept in status_.
  if (::close(fd) != 0) return status_ = Status::FromErrno("cannot close " + path_, errno);
  return Status::Ok();
}

}  // namespace platform
