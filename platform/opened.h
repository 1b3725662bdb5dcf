// What opening a file as a picture gave: the thing opened, or why there is none.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace platform {

// Why a file gave no picture. Only a file that is not a picture at all was examined to the end;
// the others were not, and whoever reports on the file must say so.
struct NoPicture {
  enum class Kind {
    kNotAPicture,  // no reader takes its contents, or it is no regular file, or it is gone
    kUnreadable,   // reading it failed (an I/O error, access refused): reason says why
    kTooCostly,    // examining it would pass the memory cap or the work budget: reason says why
    kStopped,      // the stop signal came before its header was read
  };
  Kind kind = Kind::kNotAPicture;
  std::string reason;

  static NoPicture NotAPicture() { return {}; }
  static NoPicture Unreadable(std::string reason) { return {Kind::kUnreadable, std::move(reason)}; }
  static NoPicture TooCostly(std::string reason) { return {Kind::kTooCostly, std::move(reason)}; }
  static NoPicture Stopped() { return {Kind::kStopped, {}}; }
  // The file was not examined, so a "not read" line is owed for it.
  bool NotRead() const { return kind == Kind::kUnreadable || kind == Kind::kTooCostly; }
};

// Either a pointer to what was opened, or why nothing was. A null pointer counts as not a picture.
template <class Pointer>
class Opened {
 public:
  Opened(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): "return nullptr" reads best
  Opened(Pointer value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Opened(NoPicture why) : why_(std::move(why)) {}      // NOLINT(google-explicit-constructor)
  // From what opened a more specific kind, such as one decoder.
  template <class Other>
  Opened(Opened<Other>&& other)  // NOLINT(google-explicit-constructor)
      : value_(std::move(other.value())), why_(other.why()) {}

  explicit operator bool() const { return value_ != nullptr; }
  auto* operator->() const { return value_.get(); }
  auto& operator*() const { return *value_; }
  Pointer& value() { return value_; }
  // For a caller to whom every kind of failure is the same: the pointer alone, null on failure.
  operator Pointer() && { return std::move(value_); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const Opened& opened, std::nullptr_t) { return opened.value_ == nullptr; }
  // Meaningful only when nothing was opened.
  const NoPicture& why() const { return why_; }

 private:
  Pointer value_{};
  NoPicture why_;
};

}  // namespace platform
