// What a drive keeps of dates: by its mount, and which read-back dates count as kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/date_precision.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileTime;

// The first sector of a drive: a file system's name where that file system keeps it, and the
// boot signature.
std::string BootSector(std::size_t offset, const std::string& name) {
  // A 512-byte sector of zeros with name written at offset; replace overwrites exactly name.size()
  // bytes, so the sector stays 512 bytes long.
  std::string sector(512, '\0');
  sector.replace(offset, name.size(), name);
  // Bytes 510 and 511 carry the boot signature; a test below clears byte 511 to show that a sector
  // without it is not recognised.
  sector[510] = '\x55';
  sector[511] = '\xAA';
  return sector;
}

// Precisions are in nanoseconds: FAT-family drives keep 2 s, NTFS and SMB 100 ns, the rest 1 ns.
// In this table keeps_the_last_date is false for every FUSE type, and guessed is true only when
// neither type, source prefix nor boot sector names a file system; those two cases get the FAT
// answer.
TEST(DriveDates, LearnedFromTheMountsTypeAndSource) {
  constexpr std::int64_t kFat = 2'000'000'000, kNtfs = 100, kExact = 1;
  tmtest::TempFolder tmp;
  // These images are real files holding a boot sector, so a fuseblk mount whose source is a file
  // can be judged by reading its first sector.
  const std::string exfat_image = tmp.WriteFile("exfat.img", BootSector(3, "EXFAT   "));
  const std::string ntfs_image = tmp.WriteFile("ntfs.img", BootSector(3, "NTFS    "));
  const struct {
    std::string type, source;
    std::int64_t precision;
    bool fat_years, keeps_the_last_date, guessed;
  } cases[] = {
      {"vfat", "/dev/sdb1", kFat, true, true, false},
      {"exfat", "/dev/sdb1", kFat, true, true, false},
      {"ntfs3", "/dev/sdb1", kNtfs, false, true, false},
      {"cifs", "//server/share", kNtfs, false, true, false},
      {"smb3", "//server/share", kNtfs, false, true, false},
      {"ext4", "/dev/vda", kExact, false, true, false},
      {"nfs4", "server:/export", kExact, false, true, false},
      // Behind FUSE, the driver names itself after the type, before the source, or not at all.
      {"fuseblk.exfat", "/dev/sdb1", kFat, true, false, false},
      {"fuse.exfat", "/dev/sdb1", kFat, true, false, false},
      {"fuseblk.ntfs-3g", "/dev/sdb1", kNtfs, false, false, false},
      {"fuseblk", "ntfs-3g#/dev/sdb1", kNtfs, false, false, false},
      {"fuseblk", "exfat#/dev/sdb1", kFat, true, false, false},
      {"fuseblk", ntfs_image, kNtfs, false, false, false},
      {"fuseblk", exfat_image, kFat, true, false, false},
      {"fuseblk", "/dev/null", kFat, true, false, true},
      {"fuse.sshfs", "jane@host:", kFat, true, false, true},
  };
  for (const auto& c : cases) {
    // The type and source are attached to every failure in this iteration.
    SCOPED_TRACE(c.type + " " + c.source);
    const platform::DriveDates drive = platform::DriveDatesFor(c.type, c.source);
    EXPECT_EQ(drive.precision_ns, c.precision);
    EXPECT_EQ(drive.fat_years, c.fat_years);
    EXPECT_EQ(drive.keeps_the_last_date, c.keeps_the_last_date);
    EXPECT_EQ(drive.guessed, c.guessed);
  }
}

// Each line gives major:minor as its third field and the type and source after the lone "-". When
// two lines share a device, as 0:45 does, the later line wins, so /dev/sdb1 is reported as
// fuseblk.exfat. An escape such as \040 is decoded to a space, while a line with no "-" and a
// device not listed both give no mount.
TEST(DriveDates, TheMountOfADeviceIsItsLastLineInTheMountTable) {
  const std::string table =
      "22 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "35 22 0:45 / /media/jane/USB\\040STICK rw,nosuid shared:30 master:2 - fuseblk /dev/sdb1 "
      "rw,allow_other\n"
      "36 22 0:46 / /mnt/share rw,relatime - cifs //server/my\\040share rw,vers=3.1.1\n"
      "37 22 0:45 / /mnt/again rw - fuseblk.exfat /dev/sdb1 rw\n"
      "38 22 0:47 / /mnt/broken rw\n";
  const struct {
    unsigned major, minor;
    std::optional<std::pair<std::string, std::string>> mount;
  } cases[] = {
      {253, 0, {{"ext4", "/dev/vda"}}},
      {0, 46, {{"cifs", "//server/my share"}}},
      {0, 45, {{"fuseblk.exfat", "/dev/sdb1"}}},
      {0, 47, std::nullopt},
      {8, 17, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
    const std::optional<platform::io_faults::Mount> mount = platform::MountOf(table, c.major, c.minor);
    ASSERT_EQ(mount.has_value(), c.mount.has_value());
    if (mount) {
      EXPECT_EQ(mount->type, c.mount->first);
      EXPECT_EQ(mount->source, c.mount->second);
    }
  }
}

// The name is read at offset 3 for exFAT and NTFS, at 82 for FAT32 and at 54 for FAT16, and both
// FAT kinds are reported as "vfat". The result is empty when the signature byte is missing, when
// the sector is shorter than 512 bytes, or when the name at offset 3 is not one it knows.
TEST(DriveDates, TheFileSystemOfABootSector) {
  std::string unsigned_sector = BootSector(3, "EXFAT   ");
  // Only the last signature byte is cleared, so this sector differs from a valid exFAT one in that
  // byte alone.
  unsigned_sector[511] = 0;
  const struct {
    std::string sector;
    const char* file_system;
  } cases[] = {
      {BootSector(3, "EXFAT   "), "exfat"},
      {BootSector(3, "NTFS    "), "ntfs"},
      {BootSector(82, "FAT32   "), "vfat"},
      {BootSector(54, "FAT16   "), "vfat"},
      {unsigned_sector, ""},
      {BootSector(3, "EXFAT   ").substr(0, 511), ""},
      {BootSector(3, "mkfs.ext"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FileSystemOfBootSector(c.sector), c.file_system);
}

// A read-back date counts as held when it matches the wanted date cut to the drive's precision. At
// 100 ns, .987654321 becomes .987654300, so ...300 is held and ...200 is not. At 2 s, 1234567891
// becomes 1234567890, and 1234567888 is too far. A drive reporting whole seconds may round either
// way: 1234567891 and 1234567892 are held, but 1234567893 is not.
TEST(DateHeld, WithinTheDrivesPrecisionAndNoFurther) {
  constexpr std::int64_t kFat = 2'000'000'000, kNtfs = 100, kExact = 1;
  const FileTime wanted{1234567891, 987654321};
  const struct {
    FileTime kept;
    std::int64_t precision;
    bool held;
  } cases[] = {
      {wanted, kExact, true},
      {{1234567891, 987654320}, kExact, false},
      {{1234567891, 987654300}, kNtfs, true},  // NTFS keeps 100 ns steps
      {{1234567891, 987654200}, kNtfs, false},
      {{1234567890, 0}, kFat, true},  // FAT keeps even seconds
      {{1234567888, 0}, kFat, false},
      {{1234567891, 0}, kExact, true},  // a drive that reports whole seconds keeps whole seconds
      {{1234567892, 0}, kExact, true},
      {{1234567893, 0}, kExact, false},
      {{1700000000, 0}, kFat, false},  // the time of the copy: the date was dropped
  };
  for (const auto& c : cases) {
    // Each case is labelled with the kept date as text, so a failure shows which date was judged.
    SCOPED_TRACE(platform::FileTimeText(c.kept));
    EXPECT_EQ(platform::DateHeld(wanted, c.kept, c.precision), c.held);
  }
  // FileTimeText prints UTC with all nine fraction digits.
  EXPECT_EQ(platform::FileTimeText(wanted), "2009-02-13 23:31:31.987654321 UTC");
}

}  // namespace
