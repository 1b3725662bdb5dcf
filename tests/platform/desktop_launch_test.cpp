// The real desktop on Linux: xdg-open run without being waited for, and its refusals heard of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include <QPointer>
#include <QProcess>
#include <QTest>

#include "platform/desktop.h"
#include "platform/xdg_open.h"
#include "tests/support/temp_folder.h"

namespace {

#ifdef Q_OS_LINUX

// One environment variable set or unset for a test, and put back as it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    if (value.has_value())
      qputenv(name, QByteArray::fromStdString(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_.has_value())
      qputenv(name_, *saved_);
    else
      qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> saved_;
};

// A script named xdg-open first on PATH. It notes how many arguments it got and the first, each
// on a line of "args", then runs body.
class StandInXdgOpen : public testing::Test {
 protected:
  void Install(const std::string& body, const std::string& interpreter = "/bin/sh") {
    const std::string script =
        bin.WriteFile("xdg-open", "#!" + interpreter + "\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > '" +
                                      bin / "args" + "'\n" + body + "\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  }
  std::string Args() const { return tmtest::ReadFile(bin / "args"); }

  tmtest::TempFolder bin;
  tmtest::TempFolder files;
  ScopedEnv path{"PATH", bin.path() + ":" + qgetenv("PATH").toStdString()};
};

// Only xdg-open's own refusals are told; a program it ran that failed, or an xdg-open that was
// killed, means the desktop took the item.
TEST_F(StandInXdgOpen, OnlyItsRefusalsAreTold) {
  const struct {
    const char* name;
    std::string body, interpreter;
    bool refused;
  } cases[] = {
      {"opened", "exit 0", "/bin/sh", false},
      {"bad arguments", "exit 1", "/bin/sh", true},
      {"no such file", "exit 2", "/bin/sh", true},
      {"no method available", "exit 3", "/bin/sh", true},
      {"the viewer failed", "exit 4", "/bin/sh", false},
      {"file not readable", "exit 5", "/bin/sh", true},
      {"killed", "kill -9 $$", "/bin/sh", false},
      {"cannot start", "exit 0", bin / "no-such-interpreter", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.body, c.interpreter);
    bool refused = false;
    const QPointer<QProcess> process = platform::StartXdgOpen("/some/file", [&] { refused = true; });
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.isNull(); }, 30000)) << "the process deletes itself";
    EXPECT_EQ(refused, c.refused);
  }
}

// xdg-open may run the viewer itself and end only when it is closed: Launch returns at once, and the
// refusal comes later. The path reaches it whole as its one argument, never through a shell.
TEST_F(StandInXdgOpen, LaunchDoesNotWaitAndHearsOfALaterRefusal) {
  // Bounded, so that a Launch that waited for it would end and fail rather than hang.
  const std::string go = "'" + bin / "go" + "'";
  Install("i=0\nwhile [ ! -e " + go + " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n[ -e " + go +
          " ] && exit 3\nexit 0");
  const std::string document = files.WriteFile("it's a $(true) \"help\" file; *.pdf", "%PDF");
  int refusals = 0;
  platform::desktop().Launch(document, [&] { ++refusals; });
  EXPECT_EQ(refusals, 0) << "xdg-open has not ended yet";
  bin.WriteFile("go", "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusals > 0; }, 30000));
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(Args(), "1\n" + document + "\n");
}

TEST_F(StandInXdgOpen, ShowURLHearsOfARefusal) {
  Install("exit 3");
  bool refused = false;
  platform::desktop().ShowURL("http://example.org/help", [&] { refused = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused; }, 30000));
  EXPECT_EQ(Args(), "1\nhttp://example.org/help\n");
}

// Without xdg-open, Qt's own launcher is asked, and its refusal is told at once (the offscreen
// platform has no launcher at all).
TEST(RealDesktop, WithoutXdgOpenALaunchIsRefusedAtOnce) {
  tmtest::TempFolder empty;
  ScopedEnv path("PATH", empty.path());
  ScopedEnv browser("BROWSER", std::nullopt);
  ScopedEnv default_browser("DEFAULT_BROWSER", std::nullopt);
  const std::string document = empty.WriteFile("help.pdf", "%PDF");
  bool refused = false;
  platform::desktop().Launch(document, [&] { refused = true; });
  EXPECT_TRUE(refused);
}

#endif

}  // namespace
