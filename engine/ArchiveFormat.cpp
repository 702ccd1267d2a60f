#include "engine/ArchiveFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compress/WholeBuffer.h"
#include "engine/ArchiveError.h"
#include "engine/Crc32.h"

namespace qvx {

namespace {

constexpr std::size_t kNameField = 0;
constexpr std::size_t kPathField = 256;
constexpr std::size_t kSizeField = 512;
constexpr std::size_t kPackedSizeField = 516;
constexpr std::size_t kOffsetField = 520;
constexpr std::size_t kCrcField = 524;
constexpr std::size_t kStoredField = 528;
constexpr std::size_t kLevelField = 529;
constexpr std::size_t kFileDateField = 536;

// A registry of up to this many bytes (over 120,000 entries) is inflated in one call.
constexpr std::int64_t kWholeRegistryLimit = 64 * 1024 * 1024;
// Registry bytes are otherwise inflated in pieces of at most this size.
constexpr std::int64_t kRegistryChunkSize = 4096;

std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int32_t LoadI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(LoadU32(p));
}
void StoreI32(std::uint8_t* p, std::int32_t value) {
  StoreU32(p, static_cast<std::uint32_t>(value));
}

std::string LoadShortString(const std::uint8_t* field) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

void StoreShortString(std::uint8_t* field, std::string_view text) {
  const std::size_t length = std::min(text.size(), kMaxNameLength);
  std::memset(field, 0, kMaxNameLength + 1);
  field[0] = static_cast<std::uint8_t>(length);
  // An empty view may carry no data pointer at all, which memcpy must not be given.
  if (length > 0) std::memcpy(field + 1, text.data(), length);
}

}  // namespace

std::string WithDefaultExtension(std::string_view name) {
  const auto slash = name.rfind('\\');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string result(name);
  if (last.find('.') == std::string_view::npos) result += kArchiveExtension;
  return result;
}

TRegistryEntry::TRegistryEntry(const std::uint8_t* record) {
  std::memcpy(bytes_.data(), record, kEntrySize);
}

std::string TRegistryEntry::Name() const {
  return LoadShortString(&bytes_[kNameField]);
}
std::string TRegistryEntry::Path() const {
  return LoadShortString(&bytes_[kPathField]);
}
void TRegistryEntry::SetName(std::string_view name) {
  StoreShortString(&bytes_[kNameField], name);
}
void TRegistryEntry::SetPath(std::string_view path) {
  StoreShortString(&bytes_[kPathField], path);
}
std::string TRegistryEntry::Key() const {
  return Path() + Name();
}

std::int32_t TRegistryEntry::Size() const {
  return LoadI32(&bytes_[kSizeField]);
}
std::int32_t TRegistryEntry::PackedSize() const {
  return LoadI32(&bytes_[kPackedSizeField]);
}
std::int32_t TRegistryEntry::Offset() const {
  return LoadI32(&bytes_[kOffsetField]);
}
std::uint32_t TRegistryEntry::Crc() const {
  return LoadU32(&bytes_[kCrcField]);
}
std::uint8_t TRegistryEntry::Stored() const {
  return bytes_[kStoredField];
}
std::uint8_t TRegistryEntry::Level() const {
  return bytes_[kLevelField];
}

double TRegistryEntry::FileDate() const {
  const std::uint64_t bits = static_cast<std::uint64_t>(LoadU32(&bytes_[kFileDateField])) |
                             static_cast<std::uint64_t>(LoadU32(&bytes_[kFileDateField + 4])) << 32;
  return std::bit_cast<double>(bits);
}

void TRegistryEntry::SetSize(std::int32_t value) {
  StoreI32(&bytes_[kSizeField], value);
}
void TRegistryEntry::SetPackedSize(std::int32_t value) {
  StoreI32(&bytes_[kPackedSizeField], value);
}
void TRegistryEntry::SetOffset(std::int32_t value) {
  StoreI32(&bytes_[kOffsetField], value);
}
void TRegistryEntry::SetCrc(std::uint32_t value) {
  StoreU32(&bytes_[kCrcField], value);
}
void TRegistryEntry::SetStored(std::uint8_t value) {
  bytes_[kStoredField] = value;
}
void TRegistryEntry::SetLevel(std::uint8_t value) {
  bytes_[kLevelField] = value;
}

void TRegistryEntry::SetFileDate(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  StoreU32(&bytes_[kFileDateField], static_cast<std::uint32_t>(bits));
  StoreU32(&bytes_[kFileDateField + 4], static_cast<std::uint32_t>(bits >> 32));
}

TArchiveTrailer TArchiveTrailer::Decode(const std::uint8_t* bytes) {
  TArchiveTrailer t;
  t.ArchiveCrc = LoadU32(bytes + 0);
  t.EntryCount = LoadI32(bytes + 4);
  t.TrailerMark = LoadI32(bytes + 8);
  t.RegistrySize = LoadI32(bytes + 12);
  t.RegistryOffset = LoadI32(bytes + 16);
  t.RegistryPacked = bytes[20];
  return t;
}

std::array<std::uint8_t, kTrailerSize> TArchiveTrailer::Encode() const {
  std::array<std::uint8_t, kTrailerSize> bytes{};
  StoreU32(&bytes[0], ArchiveCrc);
  StoreI32(&bytes[4], EntryCount);
  StoreI32(&bytes[8], TrailerMark);
  StoreI32(&bytes[12], RegistrySize);
  StoreI32(&bytes[16], RegistryOffset);
  bytes[20] = RegistryPacked;
  return bytes;
}

namespace {

// True when the trailer's counts and offsets can describe a file of `fileSize` bytes.
bool RegistryFits(const TArchiveTrailer& t, std::int64_t fileSize) {
  if (t.EntryCount < 0 || t.RegistryOffset < 0 || t.RegistryPacked > 1) return false;
  const std::int64_t registryEnd = fileSize - static_cast<std::int64_t>(kTrailerSize);
  if (t.RegistryOffset > registryEnd) return false;
  const std::int64_t available = registryEnd - t.RegistryOffset;
  const std::int64_t needed = static_cast<std::int64_t>(t.EntryCount) * std::int64_t{kEntrySize};
  return t.RegistryPacked == 0 ? needed <= available : needed <= available * kMaxInflateRatio;
}

}  // namespace

TrailerCheck CheckArchive(TStream& archive) {
  const std::int64_t size = archive.Size();
  if (size == 0) return {TArchiveTrailer{}, std::nullopt};
  if (size < static_cast<std::int64_t>(kTrailerSize)) {
    return {std::nullopt, TrailerProblem::ChecksumMismatch};
  }

  const std::int64_t saved = archive.Position();
  const std::uint32_t computed = StreamCrc32(archive, kTrailerSize);
  std::array<std::uint8_t, kTrailerSize> bytes{};
  archive.SetPosition(size - static_cast<std::int64_t>(kTrailerSize));
  archive.ReadBuffer(bytes.data(), kTrailerSize);
  archive.SetPosition(saved);

  const TArchiveTrailer trailer = TArchiveTrailer::Decode(bytes.data());
  if (computed != trailer.ArchiveCrc) return {std::nullopt, TrailerProblem::ChecksumMismatch};
  if (!RegistryFits(trailer, size)) return {std::nullopt, TrailerProblem::ImpossibleRegistry};
  return {trailer, std::nullopt};
}

RegistryReadResult ReadRegistry(TStream& archive, const TArchiveTrailer& trailer) {
  RegistryReadResult result;
  const auto count = static_cast<std::size_t>(std::max(trailer.EntryCount, 0));
  archive.SetPosition(trailer.RegistryOffset);

  if (trailer.RegistryPacked == 0) {
    // The trailer check bounds a raw registry by the file's size.
    std::vector<std::uint8_t> raw(count * kEntrySize);
    const std::int64_t got = archive.Read(raw.data(), static_cast<std::int64_t>(raw.size()));
    const auto whole = static_cast<std::size_t>(got) / kEntrySize;
    result.entries.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) result.entries.emplace_back(&raw[i * kEntrySize]);
    result.incomplete = whole < count;
    return result;
  }

  // A registry of ordinary size is inflated in one call. One that claims more, or that does not
  // inflate to exactly its entries, goes through the chunked reader below, which keeps exactly the
  // entries whose bytes were inflated.
  const std::int64_t registryBytes = static_cast<std::int64_t>(count * kEntrySize);
  const std::int64_t packedBytes =
      archive.Size() - static_cast<std::int64_t>(kTrailerSize) - trailer.RegistryOffset;
  if (registryBytes <= kWholeRegistryLimit && packedBytes > 0) {
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(packedBytes));
    std::vector<std::uint8_t> records(static_cast<std::size_t>(registryBytes));
    archive.ReadBuffer(packed.data(), packedBytes);
    if (InflateWhole(packed, records)) {
      result.entries.reserve(count);
      for (std::size_t i = 0; i < count; ++i) result.entries.emplace_back(&records[i * kEntrySize]);
      return result;
    }
    archive.SetPosition(trailer.RegistryOffset);
  }

  // Entries are built as their bytes arrive, so memory follows what was really inflated rather
  // than what the trailer claims.
  TDecompressionStream inflater(archive);
  std::array<std::uint8_t, kEntrySize> record{};
  std::size_t filled = 0;
  std::int64_t remaining = static_cast<std::int64_t>(count * kEntrySize);
  std::array<std::uint8_t, kRegistryChunkSize> chunk{};
  while (remaining > 0) {
    const std::int64_t want = std::min(remaining, kRegistryChunkSize);
    std::int64_t got = 0;
    try {
      got = inflater.Read(chunk.data(), want);
    } catch (const EZlibError&) {
      result.incomplete = true;
      break;
    }
    for (std::int64_t i = 0; i < got;) {
      const auto take = std::min(static_cast<std::size_t>(got - i), kEntrySize - filled);
      std::memcpy(record.data() + filled, chunk.data() + i, take);
      filled += take;
      i += static_cast<std::int64_t>(take);
      if (filled == kEntrySize) {
        result.entries.emplace_back(record.data());
        filled = 0;
      }
    }
    remaining -= got;
    if (got < want) {
      result.incomplete = true;
      break;
    }
  }
  return result;
}

TArchiveTrailer WriteRegistry(TStream& archive, const std::vector<TRegistryEntry>& entries,
                              TFileCompressionLevel level) {
  const std::int64_t registryOffset = archive.Seek(0, SeekOrigin::End);
  std::vector<std::uint8_t> records(entries.size() * kEntrySize);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(&records[i * kEntrySize], entries[i].bytes().data(), kEntrySize);
  }
  const auto recordsSize = static_cast<std::int64_t>(records.size());
  // Offsets are 32-bit: refuse rather than write a trailer that points at the wrong place. A raw
  // registry is the largest form it can take (a deflated one is at most a few bytes longer).
  if (registryOffset + recordsSize + recordsSize / 1000 + 64 +
          static_cast<std::int64_t>(kTrailerSize) >
      kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }

  TArchiveTrailer trailer;
  try {
    TCompressionStream deflater(level, archive);
    deflater.WriteBuffer(records.data(), recordsSize);
    deflater.Finish();
    trailer.RegistryPacked = 1;
    trailer.RegistrySize = static_cast<std::int32_t>(archive.Size() - registryOffset);
  } catch (const EZlibError&) {
    // Whatever part of the deflated registry was written goes; the raw entries must begin exactly
    // at the registry offset.
    archive.SetSize(registryOffset);
    archive.SetPosition(registryOffset);
    archive.WriteBuffer(records.data(), recordsSize);
    trailer.RegistryPacked = 0;
    trailer.RegistrySize = 0;
  }

  trailer.ArchiveCrc = StreamCrc32(archive, 0);
  trailer.EntryCount = static_cast<std::int32_t>(entries.size());
  trailer.TrailerMark = 1;
  trailer.RegistryOffset = static_cast<std::int32_t>(registryOffset);
  const auto bytes = trailer.Encode();
  archive.Seek(0, SeekOrigin::End);
  archive.WriteBuffer(bytes.data(), kTrailerSize);
  return trailer;
}

}  // namespace qvx
