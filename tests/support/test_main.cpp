// The tests' entry point: one QApplication for the whole run (offscreen under ctest), then GoogleTest,
// optionally on disks without fallocate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cerrno>
#include <optional>

#include "tests/support/faulty_disk.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // Tests never need a display; a widget test that wants one says so itself.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // TALLOWMERE_TEST_NO_FALLOCATE=1 runs the tests as on a destination without fallocate (an NTFS
  // drive through ntfs-3g, NFSv3, most FUSE file systems). A test with a disk of its own has that
  // disk instead while it runs.
  std::optional<tmtest::FaultyDisk> no_fallocate;
  if (!qEnvironmentVariableIsEmpty("TALLOWMERE_TEST_NO_FALLOCATE")) {
    no_fallocate.emplace("/");
    no_fallocate->FailCall(tmtest::FaultyDisk::Call::kAllocate, EOPNOTSUPP);
  }
  return RUN_ALL_TESTS();
}
