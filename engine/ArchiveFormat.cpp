#include "engine/ArchiveFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <memory>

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
// A registry of at least this many bytes (about 1,900 entries) is deflated in one call, and when
// an archive is opened it is inflated beside the checksum of the file.
constexpr std::size_t kWholeRegistryDeflateFrom = 1024 * 1024;
constexpr std::size_t kSideRegistryFrom = kWholeRegistryDeflateFrom;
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

// Writes a length-prefixed text into its field: the length byte and the characters. The bytes after
// them are left as they are.
void PutText(std::uint8_t* field, std::string_view text) {
  field[0] = static_cast<std::uint8_t>(text.size());
  // An empty view may carry no data pointer at all, which memcpy must not be given.
  if (!text.empty()) std::memcpy(field + 1, text.data(), text.size());
}

}  // namespace

std::string WithDefaultExtension(std::string_view name) {
  const auto slash = name.rfind('\\');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string result(name);
  if (last.find('.') == std::string_view::npos) result += kArchiveExtension;
  return result;
}

namespace {

// True when a byte of the record that no field covers is not zero.
bool HasUncoveredBytes(const std::uint8_t* record) {
  // Every byte is looked at, without an early exit, so the loop runs on whole vectors.
  const auto anySet = [record](std::size_t from, std::size_t to) {
    std::uint8_t any = 0;
    for (std::size_t i = from; i < to; ++i) any |= record[i];
    return any != 0;
  };
  return anySet(kNameField + 1 + record[kNameField], kPathField) ||
         anySet(kPathField + 1 + record[kPathField], kSizeField) ||
         anySet(kLevelField + 1, kFileDateField);
}

std::uint64_t LoadU64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(LoadU32(p)) | static_cast<std::uint64_t>(LoadU32(p + 4)) << 32;
}

}  // namespace

TRegistryEntry::TRegistryEntry(const std::uint8_t* record)
    : pathLength_(record[kPathField]),
      stored_(record[kStoredField]),
      level_(record[kLevelField]),
      size_(LoadI32(record + kSizeField)),
      packedSize_(LoadI32(record + kPackedSizeField)),
      offset_(LoadI32(record + kOffsetField)),
      crc_(LoadU32(record + kCrcField)),
      fileDateBits_(LoadU64(record + kFileDateField)) {
  key_.reserve(std::size_t{pathLength_} + record[kNameField]);
  key_.append(reinterpret_cast<const char*>(record + kPathField + 1), pathLength_);
  key_.append(reinterpret_cast<const char*>(record + kNameField + 1), record[kNameField]);
  if (HasUncoveredBytes(record)) {
    auto copy = std::make_shared<Record>();
    std::memcpy(copy->data(), record, kEntrySize);
    uncovered_ = std::move(copy);
  }
}

std::string TRegistryEntry::Name() const {
  return key_.substr(pathLength_);
}
std::string TRegistryEntry::Path() const {
  return key_.substr(0, pathLength_);
}
void TRegistryEntry::SetName(std::string_view name) {
  SetText(name, true);
}
void TRegistryEntry::SetPath(std::string_view path) {
  SetText(path, false);
}

void TRegistryEntry::SetText(std::string_view text, bool name) {
  text = text.substr(0, kMaxNameLength);
  if (name) {
    key_.replace(pathLength_, std::string::npos, text);
  } else {
    key_.replace(0, pathLength_, text);
    pathLength_ = static_cast<std::uint8_t>(text.size());
  }
  if (uncovered_) {
    // The field's old tail goes; the other field's stays.
    auto copy = std::make_shared<Record>(*uncovered_);
    const std::size_t field = name ? kNameField : kPathField;
    std::memset(copy->data() + field, 0, kMaxNameLength + 1);
    if (HasUncoveredBytes(copy->data())) {
      uncovered_ = std::move(copy);
    } else {
      uncovered_.reset();
    }
  }
}

double TRegistryEntry::FileDate() const {
  return std::bit_cast<double>(fileDateBits_);
}
void TRegistryEntry::SetFileDate(double value) {
  fileDateBits_ = std::bit_cast<std::uint64_t>(value);
}

void TRegistryEntry::WriteRecord(std::uint8_t* record) const {
  if (uncovered_) {
    std::memcpy(record, uncovered_->data(), kEntrySize);
  } else {
    std::memset(record, 0, kEntrySize);
  }
  const std::string_view key(key_);
  PutText(record + kPathField, key.substr(0, pathLength_));
  PutText(record + kNameField, key.substr(pathLength_));
  StoreI32(record + kSizeField, size_);
  StoreI32(record + kPackedSizeField, packedSize_);
  StoreI32(record + kOffsetField, offset_);
  StoreU32(record + kCrcField, crc_);
  record[kStoredField] = stored_;
  record[kLevelField] = level_;
  StoreU32(record + kFileDateField, static_cast<std::uint32_t>(fileDateBits_));
  StoreU32(record + kFileDateField + 4, static_cast<std::uint32_t>(fileDateBits_ >> 32));
}

TRegistryEntry::Record TRegistryEntry::bytes() const {
  Record record;
  WriteRecord(record.data());
  return record;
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
  if (size == 0) return {TArchiveTrailer{}, std::nullopt, 0};
  if (size < static_cast<std::int64_t>(kTrailerSize)) {
    return {std::nullopt, TrailerProblem::ChecksumMismatch};
  }

  const std::int64_t saved = archive.Position();
  std::array<std::uint8_t, kTrailerSize> bytes{};
  const std::int64_t covered = size - static_cast<std::int64_t>(kTrailerSize);
  archive.SetPosition(covered);
  archive.ReadBuffer(bytes.data(), kTrailerSize);
  const TArchiveTrailer trailer = TArchiveTrailer::Decode(bytes.data());

  // One pass over the file; where the trailer places the registry inside it, the checksum of the
  // data area before the registry is taken on the way.
  std::optional<std::uint32_t> dataAreaCrc;
  archive.SetPosition(0);
  std::uint32_t computed = 0;
  if (trailer.RegistryOffset >= 0 && trailer.RegistryOffset <= covered) {
    dataAreaCrc = StreamCrc32Update(archive, 0, trailer.RegistryOffset);
    computed = StreamCrc32Update(archive, *dataAreaCrc, covered - trailer.RegistryOffset);
  } else {
    computed = StreamCrc32Update(archive, 0, covered);
  }
  archive.SetPosition(saved);

  if (computed != trailer.ArchiveCrc) return {std::nullopt, TrailerProblem::ChecksumMismatch};
  if (!RegistryFits(trailer, size)) return {std::nullopt, TrailerProblem::ImpossibleRegistry};
  return {trailer, std::nullopt, dataAreaCrc.value_or(0)};
}

namespace {

// The packed size of a deflated registry that is inflated in one call, or nothing.
std::optional<std::int64_t> WholeRegistrySize(const TArchiveTrailer& trailer,
                                              std::int64_t fileSize) {
  const auto count = static_cast<std::int64_t>(std::max(trailer.EntryCount, 0));
  const std::int64_t packedBytes =
      fileSize - static_cast<std::int64_t>(kTrailerSize) - trailer.RegistryOffset;
  if (trailer.RegistryPacked != 1 || count * std::int64_t{kEntrySize} > kWholeRegistryLimit ||
      packedBytes <= 0) {
    return std::nullopt;
  }
  return packedBytes;
}

// The entries of a deflated registry when it inflates to exactly `count` of them, else nothing.
std::optional<std::vector<TRegistryEntry>> InflateEntries(std::span<const std::uint8_t> packed,
                                                          std::size_t count) {
  // Left uninitialised: inflating fills it, and zeroing it first would touch it all once more.
  const auto records = std::make_unique_for_overwrite<std::uint8_t[]>(count * kEntrySize);
  if (!InflateWhole(packed, {records.get(), count * kEntrySize})) return std::nullopt;
  std::vector<TRegistryEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) entries.emplace_back(&records[i * kEntrySize]);
  return entries;
}

}  // namespace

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
  if (const std::optional<std::int64_t> packedBytes = WholeRegistrySize(trailer, archive.Size())) {
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(*packedBytes));
    archive.ReadBuffer(packed.data(), *packedBytes);
    if (std::optional<std::vector<TRegistryEntry>> entries = InflateEntries(packed, count)) {
      result.entries = std::move(*entries);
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

ArchiveContents ReadArchive(TStream& archive) {
  // A large deflated registry is inflated, and its entries built, on a second thread while this one
  // checksums the file; they are taken only when the file proves to be the archive its trailer
  // said it was.
  const std::int64_t size = archive.Size();
  std::optional<TArchiveTrailer> claimed;
  std::future<std::optional<std::vector<TRegistryEntry>>> inflated;
  if (size >= static_cast<std::int64_t>(kTrailerSize)) {
    std::array<std::uint8_t, kTrailerSize> bytes{};
    archive.SetPosition(size - static_cast<std::int64_t>(kTrailerSize));
    archive.ReadBuffer(bytes.data(), kTrailerSize);
    claimed = TArchiveTrailer::Decode(bytes.data());
    const auto count = static_cast<std::size_t>(std::max(claimed->EntryCount, 0));
    const std::optional<std::int64_t> packedBytes =
        RegistryFits(*claimed, size) ? WholeRegistrySize(*claimed, size) : std::nullopt;
    if (packedBytes && count * kEntrySize >= kSideRegistryFrom) {
      std::vector<std::uint8_t> packed(static_cast<std::size_t>(*packedBytes));
      archive.SetPosition(claimed->RegistryOffset);
      archive.ReadBuffer(packed.data(), *packedBytes);
      inflated = std::async(std::launch::async, [packed = std::move(packed), count] {
        return InflateEntries(packed, count);
      });
    }
  }
  archive.SetPosition(0);

  ArchiveContents contents;
  contents.check = CheckArchive(archive);
  if (!contents.check.trailer) return contents;
  std::optional<std::vector<TRegistryEntry>> entries;
  if (inflated.valid()) entries = inflated.get();
  if (entries && claimed == contents.check.trailer) {
    contents.registry.entries = std::move(*entries);
  } else {
    contents.registry = ReadRegistry(archive, *contents.check.trailer);
  }
  return contents;
}

TArchiveTrailer WriteRegistry(TStream& archive, const std::vector<TRegistryEntry>& entries,
                              TFileCompressionLevel level, std::optional<std::uint32_t> crcBefore) {
  const std::int64_t registryOffset = archive.Seek(0, SeekOrigin::End);
  const std::size_t recordsSize = entries.size() * kEntrySize;
  const auto records = std::make_unique_for_overwrite<std::uint8_t[]>(recordsSize);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].WriteRecord(&records[i * kEntrySize]);
  }
  // Offsets are 32-bit: refuse rather than write a trailer that points at the wrong place. A raw
  // registry is the largest form it can take (a deflated one is at most a few bytes longer).
  const std::int64_t largest = static_cast<std::int64_t>(recordsSize + recordsSize / 1000 + 64);
  if (registryOffset + largest + static_cast<std::int64_t>(kTrailerSize) > kMaxArchiveSize) {
    throw EArchiveError(texts::kArchiveTooLarge);
  }

  // The registry is deflated in memory. One of ordinary size goes through the compression stream
  // in a few milliseconds; a large one is deflated in one call, several times faster, where the
  // level deflates at all (fcNone makes stored blocks through the stream). Should deflating fail,
  // the entries are written raw.
  TArchiveTrailer trailer;
  std::span<const std::uint8_t> registry(records.get(), recordsSize);
  std::unique_ptr<std::uint8_t[]> packed;
  std::optional<std::size_t> packedLength;
  if (recordsSize >= kWholeRegistryDeflateFrom) {
    packed = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(largest));
    packedLength = DeflateWhole(registry, level, {packed.get(), static_cast<std::size_t>(largest)});
  }
  TMemoryStream streamed;
  if (packedLength) {
    registry = {packed.get(), *packedLength};
    trailer.RegistryPacked = 1;
  } else {
    try {
      TCompressionStream deflater(level, streamed);
      deflater.WriteBuffer(records.get(), static_cast<std::int64_t>(recordsSize));
      deflater.Finish();
      registry = streamed.data();
      trailer.RegistryPacked = 1;
    } catch (const EZlibError&) {
      trailer.RegistryPacked = 0;
    }
  }
  trailer.RegistrySize =
      trailer.RegistryPacked == 1 ? static_cast<std::int32_t>(registry.size()) : 0;
  archive.WriteBuffer(registry.data(), static_cast<std::int64_t>(registry.size()));

  // The checksum covers every byte before the trailer: continued over the registry when the
  // caller knows it up to there, else read back from the stream.
  trailer.ArchiveCrc = crcBefore ? Crc32Update(*crcBefore, registry.data(), registry.size())
                                 : StreamCrc32(archive, 0);
  trailer.EntryCount = static_cast<std::int32_t>(entries.size());
  trailer.TrailerMark = 1;
  trailer.RegistryOffset = static_cast<std::int32_t>(registryOffset);
  const auto bytes = trailer.Encode();
  archive.Seek(0, SeekOrigin::End);
  archive.WriteBuffer(bytes.data(), kTrailerSize);
  return trailer;
}

}  // namespace qvx
