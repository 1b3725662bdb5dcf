// A desktop for tests: notes what would have been opened, opens it or fails as told, answers save dialogs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace tmtest {

class FakeDesktop : public platform::Desktop {
 public:
  FakeDesktop() { platform::SetDesktopForTesting(this); }
  ~FakeDesktop() override { platform::SetDesktopForTesting(nullptr); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  bool Launch(const std::string& path) override {
    launched.push_back(path);
    return opens;
  }
  bool ShowURL(const std::string& url) override {
    urls.push_back(url);
    return opens;
  }
  std::optional<std::string> SaveFile(const platform::SaveDialogOptions& options) override {
    save_dialogs.push_back(options);
    return save_answer;
  }

  std::vector<std::string> launched;
  std::vector<std::string> urls;
  std::vector<platform::SaveDialogOptions> save_dialogs;
  std::optional<std::string> save_answer;  // none: the user cancels
  bool opens = true;                       // false: as a desktop without a launcher or handler
};

}  // namespace tmtest
