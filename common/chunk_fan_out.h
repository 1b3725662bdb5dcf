// Reads a source once, in chunks, and hands every chunk to each of several consumers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/long_binary_stream.h"
#include "platform/status.h"

namespace gKestraneGlobals1 {

// Takes one chunk; the view is valid only during the call.
using ChunkConsumer = std::function<platform::Status(std::string_view chunk)>;

struct FanOutResult {
  platform::Status status;
  int failed_consumer = -1;  // the consumer that failed, or -1 when the source did (or nothing failed)
  std::uint64_t bytes = 0;   // bytes read and handed to every consumer
};

// Reads source to its end. Each consumer sees every chunk, in file order, exactly once; the first
// failure stops the whole pass. With in_parallel each consumer runs on a thread of its own over a
// bounded ring of shared chunks, so the slowest consumer sets the pace and memory stays a few MiB
// whatever the file's length; otherwise everything runs on the calling thread.
FanOutResult FanOutChunks(platform::LongBinaryStream& source, const std::vector<ChunkConsumer>& consumers,
                          bool in_parallel);

// Chunk size of a pass; a source no longer than this is read at once.
inline constexpr std::size_t kFanOutChunkSize = 1 << 20;

}  // namespace gKestraneGlobals1
