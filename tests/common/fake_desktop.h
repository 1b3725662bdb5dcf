// A desktop for tests: notes what would have been opened, opens it or refuses as told, answers save dialogs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"

namespace tmtest {

class FakeDesktop : public platform::Desktop {
 public:
  enum class Answer {
    kOpens,
    kRefusesAtOnce,  // as a desktop without a launcher
    kRefusesLater,   // as a launcher that gives up after it was started: see RefuseLater
  };

  FakeDesktop() { platform::SetDesktopForTesting(this); }
  ~FakeDesktop() override { platform::SetDesktopForTesting(nullptr); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  void Launch(const std::string& path, platform::OnRefused on_refused) override {
    launched.push_back(path);
    Take(std::move(on_refused));
  }
  void ShowURL(const std::string& url, platform::OnRefused on_refused) override {
    urls.push_back(url);
    Take(std::move(on_refused));
  }
  std::optional<std::string> SaveFile(const platform::SaveDialogOptions& options) override {
    save_dialogs.push_back(options);
    return save_answer;
  }

  // Refuses, now, what was given while the answer was kRefusesLater.
  void RefuseLater() {
    for (platform::OnRefused& refuse : std::exchange(pending_, {}))
      if (refuse) refuse();
  }

  std::vector<std::string> launched;
  std::vector<std::string> urls;
  std::vector<platform::SaveDialogOptions> save_dialogs;
  std::optional<std::string> save_answer;  // none: the user cancels
  Answer answer = Answer::kOpens;

 private:
  void Take(platform::OnRefused on_refused) {
    if (answer == Answer::kRefusesAtOnce && on_refused) on_refused();
    if (answer == Answer::kRefusesLater) pending_.push_back(std::move(on_refused));
  }

  std::vector<platform::OnRefused> pending_;
};

}  // namespace tmtest
