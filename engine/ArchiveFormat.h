#pragma once
// The on-disk layout of an archive: data blocks from offset 0, then the archive registry (one
// 544-byte entry per stored file, deflated as one zlib stream or raw), then a 36-byte trailer whose
// CRC-32 guards every byte before it. All integers are little-endian; sizes and offsets are signed
// 32-bit, so an archive and every stored file stay below 2 GiB.

#include <array>
#include <cstddef>
#include <cstdint>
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

// One registry entry: the 544-byte record exactly as it stands in the archive, so an entry read and
// written again is byte for byte the same. The accessors read and write its fields in place.
class TRegistryEntry {
 public:
  TRegistryEntry() = default;  // all 544 bytes zero
  explicit TRegistryEntry(const std::uint8_t* record);

  std::string Name() const;
  std::string Path() const;
  // Cut to 255 characters; the unused tail of the field is zeroed.
  void SetName(std::string_view name);
  void SetPath(std::string_view path);
  // Path followed by Name: two entries with keys equal but for the case of A-Z are the same file.
  std::string Key() const;

  std::int32_t Size() const;
  std::int32_t PackedSize() const;
  std::int32_t Offset() const;
  std::uint32_t Crc() const;
  std::uint8_t Stored() const;
  std::uint8_t Level() const;
  double FileDate() const;
  void SetSize(std::int32_t value);
  void SetPackedSize(std::int32_t value);
  void SetOffset(std::int32_t value);
  void SetCrc(std::uint32_t value);
  void SetStored(std::uint8_t value);
  void SetLevel(std::uint8_t value);
  void SetFileDate(double value);

  const std::array<std::uint8_t, kEntrySize>& bytes() const { return bytes_; }
  friend bool operator==(const TRegistryEntry&, const TRegistryEntry&) = default;

 private:
  std::array<std::uint8_t, kEntrySize> bytes_{};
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

// Appends the registry and the trailer to an archive whose data blocks have been written; the
// stream's position must be at its end. The registry is deflated at `level`; when deflating fails,
// the entries are written raw from the same offset instead. Returns the trailer written.
TArchiveTrailer WriteRegistry(TStream& archive, const std::vector<TRegistryEntry>& entries,
                              TFileCompressionLevel level);

}  // namespace qvx
