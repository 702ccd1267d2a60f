/*
 * Builds the shared stream operations on three virtual primitives (Read, Write and Seek), then
 * provides two concrete streams. TMemoryStream keeps a byte vector and its own position, which may
 * lie past the end. TFileStream forwards each call to a borrowed platform file. ReadBuffer and
 * WriteBuffer turn a short transfer into EStreamError, and CopyFrom uses them, so a source that
 * runs dry mid-copy raises instead of returning a partial count.
 */
#include "compress/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qvx {

namespace {

// CopyFrom moves data through a buffer of this size.
constexpr std::int64_t kCopyChunk = 65536;

}  // namespace

std::int64_t TStream::Size() {
  // Seeking to the end moves the position, so the position is saved first and put back before the
  // size is returned.
  const std::int64_t position = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

void TStream::SetSize(std::int64_t /*size*/) {
  throw EStreamError("Invalid stream operation");
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (Write(buffer, count) != count) throw EStreamError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // Count 0 means the whole source: it is rewound and its full size copied, so an empty source
  // copies nothing.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The buffer is no bigger than the copy needs: a count of 100 allocates 100 bytes, while a
  // negative count allocates none, skips the loop and returns 0.
  std::vector<std::uint8_t> chunk(
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kCopyChunk)));
  std::int64_t copied = 0;
  while (copied < count) {
    const std::int64_t piece = std::min(count - copied, kCopyChunk);
    source.ReadBuffer(chunk.data(), piece);
    WriteBuffer(chunk.data(), piece);
    copied += piece;
  }
  return copied;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  // This is negative when the position lies past the end: position 10 in 6 bytes gives -4, which
  // the clamp turns into a zero-byte read.
  const std::int64_t available = Size() - position_;
  const std::int64_t moved =
      std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(available, 0));
  if (moved > 0) {
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(moved));
    position_ += moved;
  }
  return moved;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = position_ + count;
  // Growing from beyond the old end leaves the gap zero-filled.
  if (end > Size()) data_.resize(static_cast<std::size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      break;
    case SeekOrigin::Current:
      base = position_;
      break;
    case SeekOrigin::End:
      base = Size();
      break;
  }
  // A position past the end is allowed (a later write fills the gap); one before the start, or one
  // that does not fit the position type, is not.
  if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base) {
    throw EStreamError("Stream seek error");
  }
  position_ = base + offset;
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Stream size error");
  data_.resize(static_cast<std::size_t>(size));
  // A position beyond the new end is pulled back to it: position 100 becomes 40 after SetSize(40).
  position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(file_.Read(buffer, static_cast<std::size_t>(count)));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  file_.Write(buffer, static_cast<std::size_t>(count));
  return count;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  return file_.Seek(offset, origin);
}

}  // namespace qvx
