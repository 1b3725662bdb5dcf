// The process-wide fault hook; without one every call goes ahead untouched.
#include "platform/io_faults.h"

#include <atomic>

namespace platform::io_faults {
namespace {
std::atomic<Hook*> g_hook{nullptr};
}  // namespace

Hook* Install(Hook* hook) {
  return g_hook.exchange(hook);
}

int Before(Call call, const std::string& path, std::size_t& length) {
  Hook* hook = g_hook.load(std::memory_order_acquire);
  return hook != nullptr ? hook->Before(call, path, length) : 0;
}

std::optional<Mount> MountedAs(const std::string& path) {
  Hook* hook = g_hook.load(std::memory_order_acquire);
  return hook != nullptr ? hook->MountedAs(path) : std::nullopt;
}

}  // namespace platform::io_faults
