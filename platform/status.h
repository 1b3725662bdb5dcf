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

 private:
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}
  bool failed_ = false;
  std::string message_;
};

}  // namespace platform
