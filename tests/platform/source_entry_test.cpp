// Where a link led, as the record names it, with and without /proc to ask.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/folder_item.h"
#include "platform/io_faults.h"
#include "platform/source_entry.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::EntryCheck;
using platform::FolderItem;

// A system without /proc: every look through it finds nothing. before_look, when set, runs as the
// entry's open file is about to be looked up, after it was opened.
class NoProc : public platform::io_faults::Hook {
 public:
  explicit NoProc(std::function<void()> before_look) : before_look_(std::move(before_look)) {
    replaced_ = platform::io_faults::Install(this);
  }
  ~NoProc() override { platform::io_faults::Install(replaced_); }
  int Before(platform::io_faults::Call call, const std::string&, std::size_t&) override {
    if (call != platform::io_faults::Call::kProc) return 0;
    // The first look opens the file, the second asks where it is.
    if (++looks_ == 2 && before_look_) before_look_();
    return ENOENT;
  }

 private:
  std::function<void()> before_look_;
  int looks_ = 0;
  platform::io_faults::Hook* replaced_ = nullptr;
};

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  std::string result = real != nullptr ? real : "";
  std::free(real);
  return result;
}

TEST(CheckEntry, ALinkNamesTheFileItLedToWithOrWithoutProc) {
  tmtest::TempFolder tmp;
  ASSERT_EQ(::mkdir((tmp / "source").c_str(), 0755), 0);
  const std::string elsewhere = RealPath(tmp.WriteFile("elsewhere.png", "the linked file"));
  const std::string other = tmp.WriteFile("other.png", "another file");
  tmp.WriteFile("source/plain.png", "a file of the folder");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (tmp / "source/link.png").c_str()), 0);
  const auto repoint = [&] {
    ASSERT_EQ(::unlink((tmp / "source/link.png").c_str()), 0);
    ASSERT_EQ(::symlink(other.c_str(), (tmp / "source/link.png").c_str()), 0);
  };
  const struct {
    const char* what;
    const char* entry;
    bool proc;
    std::function<void()> before_look;
    std::optional<std::string> target;
  } cases[] = {
      {"a link, with /proc", "link.png", true, nullptr, elsewhere},
      {"a link, without /proc", "link.png", false, nullptr, elsewhere},
      // The name now leads to another file: its path is not the opened file's.
      {"a link pointed elsewhere once opened, without /proc", "link.png", false, repoint,
       std::string(platform::kPathUnknown)},
      {"a file of the folder, without /proc", "plain.png", false, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink((tmp / "source/link.png").c_str());
    ASSERT_EQ(::symlink(elsewhere.c_str(), (tmp / "source/link.png").c_str()), 0);
    const int folder = ::open((tmp / "source").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::optional<NoProc> no_proc;
    if (!c.proc) no_proc.emplace(c.before_look);
    const EntryCheck check = platform::CheckEntry(folder, FolderItem(tmp / "source" + "/" + c.entry));
    no_proc.reset();
    ::close(folder);
    ASSERT_EQ(check.kind, EntryCheck::Kind::kFile) << check.reason;
    EXPECT_EQ(check.link_target, c.target);
  }
}

}  // namespace
