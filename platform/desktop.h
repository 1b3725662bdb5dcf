// Seams for everything that needs a person or the desktop, so tests can answer in their place.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct SaveDialogOptions {
  std::string action_caption;   // the accept button
  std::string cancel_caption;
  std::string filter;           // a MIME type such as "text/plain"
  std::string initial_folder;   // empty: the dialog's own default
  std::string suggested_name;
};

struct KeyboardState {
  bool control = false;  // the Control key itself, not the platform's command key
  bool shift = false;
};

// Called at most once, on the GUI thread, when the desktop did not take what it was given: before
// Launch or ShowURL returns when it refuses at once, or later when the launcher, which runs without
// being waited for, reports that it found no way to open it. A program that was started to open it
// and then failed is no refusal: the desktop took it.
using OnRefused = std::function<void()>;

// The real implementations need the GUI thread; a caller on another thread must queue its call.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a file or folder with the system's default application.
  virtual void Launch(const std::string& path, OnRefused on_refused);
  virtual void ShowURL(const std::string& url, OnRefused on_refused);
  // The current user's login name.
  virtual std::string UserName();
  // A folder chosen by the user, or none when cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start_folder);
  // The path of a file named by the user in a save dialog, or none when cancelled.
  virtual std::optional<std::string> SaveFile(const SaveDialogOptions& options);
  virtual KeyboardState Keyboard();
};

// The desktop in use: the real one unless a test has put its own in place.
Desktop& desktop();
// Puts a replacement in place (not owned), or the real desktop back with nullptr.
void SetDesktopForTesting(Desktop* replacement);

}  // namespace platform
