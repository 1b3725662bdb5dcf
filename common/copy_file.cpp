// FS_CopyFile: one pass over the source feeds the copy and its three digests.
#include "common/copy_file.h"

#include <optional>
#include <vector>

#include "common/chunk_fan_out.h"
#include "platform/file_move.h"
#include "platform/file_sync.h"
#include "platform/hash.h"
#include "platform/long_binary_stream.h"

namespace gKestraneGlobals1 {
namespace {

using platform::FileVersion;
using platform::Status;

CopyResult Failed(CopyResult result, Status why, bool destination_failed) {
  result.status = std::move(why);
  result.destination_failed = destination_failed;
  return result;
}

// Makes the folder entry that names file durable; a file that could be created has a folder.
Status SyncEntry(const platform::FolderItem& file) {
  const std::optional<platform::FolderItem> folder = file.Parent();
  return folder ? platform::SyncFolder(folder->AbsolutePath()) : Status::Ok();
}

// A copy that did not complete must not be mistaken for one that did: its file goes, whether it is
// still under the name it is written under or already under its own. written: every byte was written
// to it, and only what came after (a check, a flush, or the folder entry of its name) failed, so a
// copy that cannot be removed is not called incomplete.
CopyResult Abandon(platform::LongBinaryStream& out, const platform::FolderItem& file, CopyResult result, Status why,
                   bool destination_failed, bool written = false) {
  out.Close();  // the copy is going anyway; only the removal's outcome matters now
  if (const Status removed = file.Delete(); !removed)
    why = why.WithMore(std::string(written ? "; the copy remains, every byte written, but whether it is whole on "
                                             "the disk cannot be known: "
                                           : "; the incomplete copy remains: ") +
                       removed.message());
  else if (const Status synced = SyncEntry(file); !synced)
    why = why.WithMore("; the copy's removal may not survive a crash: " + synced.message());
  return Failed(std::move(result), std::move(why), destination_failed);
}

// What moved, for the reason given: a length that changed says more than "changed".
std::string ChangeSeen(const FileVersion& before, const FileVersion& after, std::uint64_t bytes_read) {
  std::string seen;
  const auto add = [&seen](const std::string& what) { seen += (seen.empty() ? "" : ", ") + what; };
  if (after.length != before.length)
    add("its length went from " + std::to_string(before.length) + " to " + std::to_string(after.length) +
        " bytes");
  else if (bytes_read != before.length)
    add(std::to_string(bytes_read) + " of its " + std::to_string(before.length) + " bytes were read");
  if (after.modification != before.modification) add("its modification date moved");
  if (after.change != before.change && after.links == before.links) add("its change date moved");
  return seen;
}

// The copy from a source stream open for reading. opened, when given, is the open file the stream
// reads: its dates are those of its first look.
CopyResult CopyFrom(platform::LongBinaryStream& in, const platform::SourceFile* opened,
                    const platform::FolderItem& destination, bool hash, std::string& md5, std::string& sha1,
                    std::string& sha256, const std::optional<platform::FileVersion>& examined) {
  CopyResult result;
  if (!in.IsOpen()) return Failed(std::move(result), in.status(), false);
  // Everything known of the source comes from the open file, before its first byte is read, so it
  // belongs to the bytes copied even if the path is given to another file meanwhile. Its version is
  // taken first: a change between the two reads then still shows at the end.
  FileVersion before;
  if (Status s = in.Version(before); !s) return Failed(std::move(result), s, false);
  // Checked before anything of the source is kept, so that not even its creation date reaches the
  // record of a file that was not examined.
  if (examined && !examined->SameBytes(before)) {
    const bool same_file = before.device == examined->device && before.inode == examined->inode;
    return Failed(std::move(result),
                  Status::Fail("cannot copy " + in.path() + ": the source " +
                               (same_file ? "changed" : "was replaced by another file") + " after it was examined"),
                  false);
  }
  // The dates of a file opened earlier are those it had then, before anything read it and moved its
  // access date; unless its bytes have changed since, when they would be another version's dates.
  platform::FileDates dates;
  if (opened != nullptr && opened->version().SameBytes(before))
    dates = opened->dates();
  else if (Status s = in.Dates(dates); !s)
    return Failed(std::move(result), s, false);
  if (dates.creation)
    result.source_created =
        platform::Date::FromUnixTime(dates.creation->seconds, dates.creation->nanoseconds);

  // A name that is taken is refused before anything is read or written.
  if (Status free = platform::NameIsFree(destination); !free) return Failed(std::move(result), free, true);
  // The bytes go under a name that no one can take for a copy's until they are whole and on the disk.
  const platform::FolderItem partial = CopyInProgress(destination);
  platform::LongBinaryStream out = platform::LongBinaryStream::CreateNew(partial);
  if (!out.IsOpen()) return Failed(std::move(result), out.status(), true);

  std::optional<platform::MD5> md5_digest;
  std::optional<platform::SHA1> sha1_digest;
  std::optional<platform::SHA_256> sha256_digest;
  std::vector<ChunkConsumer> consumers;
  consumers.emplace_back([&out](std::string_view chunk) { return out.Write(chunk); });
  if (hash) {
    md5_digest.emplace();
    sha1_digest.emplace();
    sha256_digest.emplace();
    consumers.emplace_back([&](std::string_view chunk) { return md5_digest->Update(chunk); });
    consumers.emplace_back([&](std::string_view chunk) { return sha1_digest->Update(chunk); });
    consumers.emplace_back([&](std::string_view chunk) { return sha256_digest->Update(chunk); });
  }

  // The digests run side by side on chunks that are read once; without them there is nothing to
  // overlap with, and a source that fits in one chunk is not worth the threads.
  const bool in_parallel = hash && in.Length() > kFanOutChunkSize;
  const FanOutResult pass = FanOutChunks(in, consumers, in_parallel);
  if (!pass.status)
    return Abandon(out, partial, std::move(result), pass.status, pass.failed_consumer == 0);
  // A source written to while it is read gives a copy of no single state of it, even when its length
  // stays the same.
  FileVersion after;
  if (Status s = in.Version(after); !s) return Abandon(out, partial, std::move(result), s, false);
  if (!before.SameBytes(after) || pass.bytes != before.length)
    return Abandon(
        out, partial, std::move(result),
        Status::Fail("cannot copy " + in.path() + ": the source changed while it was read (" +
                     ChangeSeen(before, after, pass.bytes) + ")"),
        false);
  if (Status s = in.Close(); !s) return Abandon(out, partial, std::move(result), s, false, true);

  std::string md5_value, sha1_value, sha256_value;
  if (hash) {
    for (auto [digest, value] : {std::pair<platform::Digest*, std::string*>{&*md5_digest, &md5_value},
                                 {&*sha1_digest, &sha1_value},
                                 {&*sha256_digest, &sha256_value}}) {
      if (Status s = digest->Final(*value); !s) return Abandon(out, partial, std::move(result), s, false, true);
    }
  }

  // Every byte is written, so the dates set now are the ones the copy keeps. A copy whose dates are
  // refused (a share that keeps no time stamps), or silently not kept (a FUSE driver for exFAT or
  // FAT), still holds the right bytes, so it stays.
  result.dates_status = out.SetDates(dates, destination.AbsolutePath());
  // The copy is complete only when a crash or a failing disk can no longer take it away: its bytes
  // and dates, and the folder entry that names it.
  if (Status s = out.Sync(); !s) return Abandon(out, partial, std::move(result), s, true, true);
  if (Status s = out.Close(); !s) return Abandon(out, partial, std::move(result), s, true, true);
  if (Status s = platform::MoveNoReplace(partial, destination); !s)
    return Abandon(out, partial, std::move(result), s, true, true);
  if (Status s = SyncEntry(destination); !s) return Abandon(out, destination, std::move(result), s, true, true);

  if (hash) {
    md5 = std::move(md5_value);
    sha1 = std::move(sha1_value);
    sha256 = std::move(sha256_value);
  }
  return result;
}

}  // namespace

platform::FolderItem CopyInProgress(const platform::FolderItem& destination) {
  constexpr std::size_t kMaxName = 255;  // bytes, on every file system a copy may go to
  const std::string prefix = ".", suffix = ".part";
  std::string name = destination.Name();
  if (prefix.size() + name.size() + suffix.size() > kMaxName) {
    // Cut between whole UTF-8 characters; the copy's number near its start keeps the name its own.
    std::size_t keep = kMaxName - prefix.size() - suffix.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  const std::optional<platform::FolderItem> folder = destination.Parent();
  const std::optional<platform::FolderItem> partial = folder ? folder->Child(prefix + name + suffix) : std::nullopt;
  return partial.value_or(platform::FolderItem(destination.AbsolutePath() + suffix));
}

CopyResult FS_CopyFile(const platform::FolderItem& source, const platform::FolderItem& destination, bool hash,
                       std::string& md5, std::string& sha1, std::string& sha256,
                       const std::optional<platform::FileVersion>& examined) {
  platform::LongBinaryStream in = platform::LongBinaryStream::OpenForReading(source);
  return CopyFrom(in, nullptr, destination, hash, md5, sha1, sha256, examined);
}

CopyResult FS_CopyFile(const platform::SourceFile& source, const platform::FolderItem& destination, bool hash,
                       std::string& md5, std::string& sha1, std::string& sha256,
                       const std::optional<platform::FileVersion>& examined) {
  platform::LongBinaryStream in = platform::LongBinaryStream::ReadFrom(source);
  return CopyFrom(in, &source, destination, hash, md5, sha1, sha256, examined);
}

}  // namespace gKestraneGlobals1
