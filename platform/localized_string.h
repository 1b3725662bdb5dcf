// Looks up an interface text by key, falling back to its English default.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// key is "<module>.<constant>". When a Qt translator installed on the application translates
// <constant> in the context <module>, that translation is returned; otherwise default_text.
// Safe to call from any thread, and before a QCoreApplication exists.
std::string GetLocalizedString(std::string_view key, std::string_view default_text);

}  // namespace platform
