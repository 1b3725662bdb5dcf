// The sequential and the threaded pass over a source's chunks.
#include "common/chunk_fan_out.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace gKestraneGlobals1 {
namespace {

// Enough chunks in flight that a consumer that falls briefly behind does not stall the others.
constexpr std::size_t kRingSlots = 8;

// Room for the whole source plus one byte, so a source that fits is read, and its end seen, at once.
std::size_t ChunkSizeFor(std::uint64_t length) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(kFanOutChunkSize, length + 1));
}

FanOutResult Sequential(platform::LongBinaryStream& source, const std::vector<ChunkConsumer>& consumers) {
  FanOutResult result;
  const std::size_t size = ChunkSizeFor(source.Length());
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  for (;;) {
    std::size_t got = 0;
    if (platform::Status s = source.Read({buffer.get(), size}, got); !s) {
      result.status = s;
      return result;
    }
    if (got > 0) {
      for (std::size_t c = 0; c < consumers.size(); ++c) {
        if (platform::Status s = consumers[c](std::string_view(buffer.get(), got)); !s) {
          result.status = s;
          result.failed_consumer = static_cast<int>(c);
          return result;
        }
      }
      result.bytes += got;
    }
    if (got < size) return result;  // Read fills the buffer unless the file has ended
  }
}

// Chunk n lives in slot n % ring_size. The reader refills a slot only when every consumer is done with
// it; a consumer takes chunk n only once the reader has filled it.
class Ring {
 public:
  Ring(std::size_t ring_size, std::size_t chunk_size, std::size_t consumers)
      : chunk_size_(chunk_size), buffers_(ring_size), sizes_(ring_size, 0), consumed_(consumers, 0) {
    for (auto& b : buffers_) b = std::make_unique_for_overwrite<char[]>(chunk_size);
  }

  // None when the system would not give the threads; nothing has been read then.
  std::optional<FanOutResult> Run(platform::LongBinaryStream& source,
                                  const std::vector<ChunkConsumer>& consumers) {
    std::vector<std::thread> threads;
    threads.reserve(consumers.size());
    try {
      for (std::size_t c = 0; c < consumers.size(); ++c)
        threads.emplace_back([this, &consumers, c] { Consume(c, consumers[c]); });
    } catch (const std::system_error&) {
      {
        std::lock_guard lock(mutex_);
        failed_ = true;  // sends the consumers already started home before any chunk
      }
      changed_.notify_all();
      for (auto& t : threads) t.join();
      return std::nullopt;
    }
    Produce(source);
    for (auto& t : threads) t.join();
    return result_;
  }

 private:
  void Produce(platform::LongBinaryStream& source) {
    const std::uint64_t ring_size = buffers_.size();
    for (std::uint64_t n = 0;; ++n) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || n - SlowestLocked() < ring_size; });
        if (failed_) return;
      }
      const std::size_t slot = static_cast<std::size_t>(n % ring_size);
      std::size_t got = 0;
      const platform::Status s = source.Read({buffers_[slot].get(), chunk_size_}, got);
      {
        std::lock_guard lock(mutex_);
        if (!s) {
          Fail(s, -1);
        } else {
          sizes_[slot] = got;
          result_.bytes += got;
          if (got > 0) produced_ = n + 1;
          if (got < chunk_size_) ended_ = true;
        }
      }
      changed_.notify_all();
      if (!s || got < chunk_size_) return;
    }
  }

  void Consume(std::size_t c, const ChunkConsumer& consume) {
    const std::uint64_t ring_size = buffers_.size();
    for (std::uint64_t n = 0;; ++n) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || produced_ > n || ended_; });
        if (failed_ || produced_ <= n) return;
      }
      const std::size_t slot = static_cast<std::size_t>(n % ring_size);
      const platform::Status s = consume(std::string_view(buffers_[slot].get(), sizes_[slot]));
      {
        std::lock_guard lock(mutex_);
        if (!s)
          Fail(s, static_cast<int>(c));
        else
          consumed_[c] = n + 1;
      }
      changed_.notify_all();
      if (!s) return;
    }
  }

  std::uint64_t SlowestLocked() const { return *std::min_element(consumed_.begin(), consumed_.end()); }

  // The first failure is the one reported; whatever fails after it is only a consequence.
  void Fail(const platform::Status& s, int consumer) {
    if (failed_) return;
    failed_ = true;
    result_.status = s;
    result_.failed_consumer = consumer;
  }

  const std::size_t chunk_size_;
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::vector<std::size_t> sizes_;       // written under mutex_ before the chunk counts as produced
  std::vector<std::uint64_t> consumed_;  // chunks each consumer has finished
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t produced_ = 0;  // chunks filled
  bool ended_ = false;
  bool failed_ = false;
  FanOutResult result_;
};

}  // namespace

FanOutResult FanOutChunks(platform::LongBinaryStream& source, const std::vector<ChunkConsumer>& consumers,
                          bool in_parallel) {
  if (!in_parallel || consumers.size() < 2) return Sequential(source, consumers);
  const std::size_t chunk = ChunkSizeFor(source.Length());
  const std::uint64_t chunks = source.Length() / chunk + 1;
  Ring ring(static_cast<std::size_t>(std::min<std::uint64_t>(kRingSlots, chunks + 1)), chunk,
            consumers.size());
  if (std::optional<FanOutResult> result = ring.Run(source, consumers)) return *result;
  return Sequential(source, consumers);
}

}  // namespace gKestraneGlobals1
