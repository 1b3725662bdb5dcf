// The result of an operation that can fail: success, or what failed and the OS's reason.
#pragma once

#include <string>
#include <utility>

namespace platform {

class Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  static Status Fail(std::string message) { return Status(std::move(message)); }
  // "<what>: <strerror(err)>", the form every OS failure is reported in.
  static Status FromErrno(const std::string& what, int err);

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }
  // The errno behind a failure that the OS reported, else 0.
  int os_error() const { return os_error_; }
  // This failure with more words after its message, keeping its errno, so that a caller deciding by
  // the OS's reason still sees it. Success stays success.
  Status WithMore(const std::string& more) const;

 private:
  explicit Status(std::string message, int os_error = 0)
      : failed_(true), message_(std::move(message)), os_error_(os_error) {}
  bool failed_ = false;
  std::string message_;
  int os_error_ = 0;
};

}  // namespace platform
