// FanOutChunks: every consumer sees every byte once, in order, past 2^31 bytes, and failures stop it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "common/chunk_fan_out.h"
#include "tests/support/temp_folder.h"

using gKestraneGlobals1::ChunkConsumer;
using gKestraneGlobals1::FanOutChunks;
using gKestraneGlobals1::FanOutResult;
using platform::FolderItem;
using platform::LongBinaryStream;
using platform::Status;

namespace {

// Counts bytes and keeps the last few, which is all a consumer of a 2 GiB source may cheaply hold.
struct Tail {
  std::uint64_t bytes = 0;
  std::string last;
  ChunkConsumer Consumer() {
    return [this](std::string_view chunk) {
      bytes += chunk.size();
      last.append(chunk.substr(chunk.size() > 8 ? chunk.size() - 8 : 0));
      if (last.size() > 8) last.erase(0, last.size() - 8);
      return Status::Ok();
    };
  }
};

TEST(ChunkFanOut, ASourceOf2To31BytesOrMoreIsReadWhole) {
  // A sparse file in memory costs neither disk nor RAM, and its holes read fast; its end is marked,
  // so a pass that stops short, or wraps a 32-bit count, shows.
  const int fd = ::memfd_create("sparse", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::uint64_t length = (std::uint64_t{1} << 31) + 3;
  ASSERT_EQ(::pwrite(fd, "ENDMARK", 7, static_cast<off_t>(length - 7)), 7);
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  for (const bool in_parallel : {false, true}) {
    SCOPED_TRACE(in_parallel);
    LongBinaryStream source = LongBinaryStream::OpenForReading(FolderItem(path));
    ASSERT_TRUE(source.IsOpen()) << source.status().message();
    ASSERT_EQ(source.Length(), length);
    Tail a, b;
    const FanOutResult result = FanOutChunks(source, {a.Consumer(), b.Consumer()}, in_parallel);
    ASSERT_TRUE(result.status.ok()) << result.status.message();
    EXPECT_EQ(result.bytes, length);
    for (const Tail* t : {&a, &b}) {
      EXPECT_EQ(t->bytes, length);
      EXPECT_EQ(t->last, std::string("\0ENDMARK", 8));
    }
  }
  ::close(fd);
}

TEST(ChunkFanOut, TheFirstFailureStopsThePassAndSaysWho) {
  tmtest::TempFolder tmp;
  const std::string path = tmp.WriteFile("in", std::string(5 << 20, 'x'));
  for (const bool in_parallel : {false, true}) {
    SCOPED_TRACE(in_parallel);
    LongBinaryStream source = LongBinaryStream::OpenForReading(FolderItem(path));
    int calls = 0;
    const ChunkConsumer failing = [&](std::string_view) {
      return ++calls == 2 ? Status::Fail("disk gone") : Status::Ok();
    };
    Tail other;
    const FanOutResult result = FanOutChunks(source, {other.Consumer(), failing}, in_parallel);
    EXPECT_EQ(result.status.message(), "disk gone");
    EXPECT_EQ(result.failed_consumer, 1);
    EXPECT_EQ(calls, 2);  // the failing consumer was not called again
  }
}

TEST(ChunkFanOut, AReadFailureIsTheSources) {
  for (const bool in_parallel : {false, true}) {
    // The kernel gives /proc/self/mem as a regular file whose first read fails.
    LongBinaryStream source = LongBinaryStream::OpenForReading(FolderItem("/proc/self/mem"));
    ASSERT_TRUE(source.IsOpen()) << source.status().message();
    Tail a, b;
    const FanOutResult result = FanOutChunks(source, {a.Consumer(), b.Consumer()}, in_parallel);
    EXPECT_FALSE(result.status.ok());
    EXPECT_EQ(result.failed_consumer, -1);
    EXPECT_EQ(a.bytes, 0u);
  }
}

}  // namespace
