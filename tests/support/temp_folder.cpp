// TempFolder: mkdtemp under $TMPDIR, removed recursively (permissions restored first).
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tmtest {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // When TMPDIR is unset or empty the folder goes under /tmp; mkdtemp replaces the six trailing
  // X's, so the template must end with them.
  std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/tallowmere-test-XXXXXX";
  // mkdtemp writes the chosen name into its argument, so it gets a mutable, NUL-terminated copy.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  // Throwing here means a TempFolder never exists without its folder.
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  // Every step reports through ec instead of throwing, because a throwing destructor ends the
  // program; a failed step only leaves files behind.
  std::error_code ec;
  // Tests make folders read-only on purpose; give them back their permissions so they can go.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped so that permissions change only inside the folder, never on a link's
    // target.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator never visits the root itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempFolder::WriteFile(const std::string& name, const std::string& bytes) const {
  const std::string full = path_ + "/" + name;
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // An unreadable file gives no lines; a last line without "\n" is still kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tmtest
