#pragma once
// The on-disk layout of an archive: data blocks from offset 0, then the archive registry (one
// 544-byte entry per stored file, deflated as one zlib stream or raw), then a 36-byte trailer whose
// CRC-32 guards every byte before it. All integers are little-endian; sizes and offsets are signed
// 32-bit, so an archive and every stored file stay below 2 GiB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"

namespace qvx {

inline constexpr std::size_t kEntrySize = 544;
inline constexpr std::size_t kTrailerSize = 36;
// Names and paths are length-prefixed strings of at most this many characters.
inline constexpr std::size_t kMaxNameLength = 255;
// The largest size or offset a signed 32-bit field can hold.
inline constexpr std::int64_t kMaxArchiveSize = 2147483647;
// A deflate stream cannot expand by more than about 1032:1, so deflated data claiming more bytes
// than its packed size can give is impossible and no buffer is sized by such a claim.
inline constexpr std::int64_t kMaxInflateRatio = 1032;

// The default extension of an archive file, with its dot.
inline constexpr std::string_view kArchiveExtension = ".qvx";
// The archive name (Windows form) with kArchiveExtension appended when its last component has no
// dot; a name that has one is returned as it is.
std::string WithDefaultExtension(std::string_view name);

// One registry entry: the fields of a 544-byte record, held compactly (the key text, the numbers)
// rather than as the record itself, so a large registry costs little memory. An entry read and
// written again is byte for byte the same record: bytes that no field covers (the unused tails of
// the two text fields, the padding before FileDate) are zero in every record this program writes,
// and kept aside, only when one of them is not, for records that other writers made.
class TRegistryEntry {
 public:
  using Record = std::array<std::uint8_t, kEntrySize>;

  TRegistryEntry() = default;  // every field empty or zero
  explicit TRegistryEntry(const std::uint8_t* record);

  std::string Name() const;
  std::string Path() const;
  // Cut to 255 characters; the unused tail of the field is zeroed.
  void SetName(std::string_view name);
  void SetPath(std::string_view path);
  // Path followed by Name: two entries with keys equal but for the case of A-Z are the same file.
  const std::string& Key() const { return key_; }
  // The Name without a copy, valid while the entry is neither changed nor destroyed.
  std::string_view NameView() const { return std::string_view(key_).substr(pathLength_); }

  std::int32_t Size() const { return size_; }
  std::int32_t PackedSize() const { return packedSize_; }
  std::int32_t Offset() const { return offset_; }
  std::uint32_t Crc() const { return crc_; }
  std::uint8_t Stored() const { return stored_; }
  std::uint8_t Level() const { return level_; }
  double FileDate() const;
  void SetSize(std::int32_t value) { size_ = value; }
  void SetPackedSize(std::int32_t value) { packedSize_ = value; }
  void SetOffset(std::int32_t value) { offset_ = value; }
  void SetCrc(std::uint32_t value) { crc_ = value; }
  void SetStored(std::uint8_t value) { stored_ = value; }
  void SetLevel(std::uint8_t value) { level_ = value; }
  void SetFileDate(double value);

  // The 544-byte record as it stands in the archive.
  Record bytes() const;
  // Writes the record into the 544 bytes at `record`.
  void WriteRecord(std::uint8_t* record) const;
  friend bool operator==(const TRegistryEntry& a, const TRegistryEntry& b) {
    return a.bytes() == b.bytes();
  }

 private:
  // Replaces the text of one field, keeping the other's, and zeroes the tail of that field.
  void SetText(std::string_view text, bool name);

  std::string key_;  // Path followed by Name
  std::uint8_t pathLength_ = 0;
  std::uint8_t stored_ = 0;
  std::uint8_t level_ = 0;
  std::int32_t size_ = 0;
  std::int32_t packedSize_ = 0;
  std::int32_t offset_ = 0;
  std::uint32_t crc_ = 0;
  std::uint64_t fileDateBits_ = 0;  // the double's bits, exactly as stored
  // The record as read, when a byte that no field covers is not zero: only those bytes are taken
  // from it. Shared by the copies of an entry, never changed in place.
  std::shared_ptr<const Record> uncovered_;
};

struct TArchiveTrailer {
  std::uint32_t ArchiveCrc = 0;
  std::int32_t EntryCount = 0;
  std::int32_t TrailerMark = 0;
  std::int32_t RegistrySize = 0;
  std::int32_t RegistryOffset = 0;
  std::uint8_t RegistryPacked = 0;

  static TArchiveTrailer Decode(const std::uint8_t* bytes);
  std::array<std::uint8_t, kTrailerSize> Encode() const;  // reserved bytes zero
  friend bool operator==(const TArchiveTrailer&, const TArchiveTrailer&) = default;
};

// Why an archive's trailer was refused.
enum class TrailerProblem {
  ChecksumMismatch,    // the file is not an archive, or it is damaged or truncated
  ImpossibleRegistry,  // the checksum holds but the counts and offsets cannot describe this file
};

struct TrailerCheck {
  std::optional<TArchiveTrailer> trailer;  // set when the file is a valid archive
  std::optional<TrailerProblem> problem;   // set otherwise
  // With a valid archive: the CRC-32 of its data area, the bytes before the registry.
  std::uint32_t dataAreaCrc = 0;
};

// Checks the whole stream: the CRC-32 of everything but the last 36 bytes must equal the trailer's
// ArchiveCrc, and the trailer's entry count and registry offset must fit the file (a deflated
// registry can expand at most about 1032 times). A zero-length stream is a valid empty archive; one
// of 1 to 35 bytes is not an archive. The stream's position is left where it was.
TrailerCheck CheckArchive(TStream& archive);

struct RegistryReadResult {
  // Every entry whose 544 bytes were read in full, in registry order.
  std::vector<TRegistryEntry> entries;
  // True when inflating the registry failed or its data ended before EntryCount entries.
  bool incomplete = false;
};

// Reads the registry that a checked trailer describes: raw, or inflated in chunks of at most 4,096
// bytes. Never builds an entry from bytes that were not read. I/O errors are raised.
RegistryReadResult ReadRegistry(TStream& archive, const TArchiveTrailer& trailer);

struct ArchiveContents {
  TrailerCheck check;
  RegistryReadResult registry;  // read only when the check found a valid archive
};

// CheckArchive, then ReadRegistry when the archive is valid: what opening an archive reads. A large
// registry is inflated on a second thread while the checksum is computed. The stream's position is
// left anywhere.
ArchiveContents ReadArchive(TStream& archive);

// Appends the registry and the trailer to an archive whose data blocks have been written; the
// stream's position must be at its end. The registry is deflated at `level`; when deflating fails,
// the entries are written raw from the same offset instead. `crcBefore`, when given, is the CRC-32
// of every byte before the registry, which spares reading them back for the trailer's checksum.
// Returns the trailer written.
TArchiveTrailer WriteRegistry(TStream& archive, const std::vector<TRegistryEntry>& entries,
                              TFileCompressionLevel level,
                              std::optional<std::uint32_t> crcBefore = std::nullopt);

}  // namespace qvx
