// OpenKeepingAccessDate where the kernel refuses to keep the access date.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/open_keeping_access_date.h"

namespace {

// A file that every user may read and that the test's user does not own once it runs as nobody.
constexpr const char* kOthersFile = "/etc/passwd";
constexpr uid_t kNobody = 65534;

// 0 when the file opened and read; 2 when O_NOATIME is not refused here, so nothing was shown.
int OpenAsNonOwner() {
  const int refused = ::open(kOthersFile, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (refused >= 0) {
    ::close(refused);
    return 2;
  }
  if (errno != EPERM) return 2;
  const int fd = platform::OpenKeepingAccessDate(kOthersFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  char byte = 0;
  const bool read = ::read(fd, &byte, 1) == 1;
  ::close(fd);
  return read ? 0 : 1;
}

TEST(OpenKeepingAccessDate, AFileOfAnotherOwnerStillOpens) {
  int result = 0;
  if (::geteuid() != 0) {
    result = OpenAsNonOwner();
  } else {
    // Root may keep any file's access date; as nobody it may not.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      ::_exit(OpenAsNonOwner());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
  }
  if (result == 2) GTEST_SKIP() << "the kernel does not refuse O_NOATIME on " << kOthersFile << " here";
  EXPECT_EQ(result, 0) << "a source the user does not own could not be opened";
}

}  // namespace
