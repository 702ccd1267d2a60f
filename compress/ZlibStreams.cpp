#include "compress/ZlibStreams.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qvx {

namespace {

constexpr int kWindowBits = 15;  // zlib framing, 32 KiB window
constexpr int kMemLevel = 8;
constexpr std::int64_t kSkipPiece = 4096;  // forward seeks read and discard in pieces of this size

// Every zlib return code goes through here: a negative one raises Error with the common text.
template <typename Error>
int Check(int code) {
  if (code < 0) throw Error(kZlibErrorText);
  return code;
}

// zlib's counts are unsigned int; larger requests are handed over in pieces of at most this.
uInt ZlibCount(std::int64_t count) {
  return static_cast<uInt>(std::min<std::int64_t>(count, std::numeric_limits<uInt>::max()));
}

// zlib's working memory comes from the heap, zero-filled.
voidpf ZlibAlloc(voidpf /*opaque*/, uInt items, uInt size) {
  return std::calloc(items, size);
}
void ZlibFree(voidpf /*opaque*/, voidpf address) {
  std::free(address);
}

}  // namespace

int ZlibLevel(TFileCompressionLevel level) {
  switch (level) {
    case fcNone:
      return Z_NO_COMPRESSION;
    case fcFastest:
      return Z_BEST_SPEED;
    case fcDefault:
      return Z_DEFAULT_COMPRESSION;
    case fcMaximum:
      return Z_BEST_COMPRESSION;
  }
  // A value outside the enumeration (read from damaged settings, say) names no level: hand zlib one
  // it refuses, so the stream reports an error instead of silently picking a level.
  return Z_BEST_COMPRESSION + 1;
}

TCustomZlibStream::TCustomZlibStream(TStream& underlying)
    : strm_(underlying), strmPos_(underlying.Position()) {
  zstream_.zalloc = ZlibAlloc;
  zstream_.zfree = ZlibFree;
}

void TCustomZlibStream::Progress() {
  if (OnProgress) OnProgress(*this);
}

void TCustomZlibStream::RestorePosition() {
  if (strm_.Position() != strmPos_) strm_.SetPosition(strmPos_);
}

TCompressionStream::TCompressionStream(TFileCompressionLevel level, TStream& destination)
    : TCustomZlibStream(destination) {
  zstream_.next_out = buffer_.data();
  zstream_.avail_out = kBufferSize;
  Check<ECompressionError>(deflateInit2(&zstream_, ZlibLevel(level), Z_DEFLATED, kWindowBits,
                                        kMemLevel, Z_DEFAULT_STRATEGY));
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // The destructor cannot report the failure; callers that must know call Finish() first.
  }
  deflateEnd(&zstream_);
}

void TCompressionStream::WriteOut(std::size_t size) {
  strm_.WriteBuffer(buffer_.data(), static_cast<std::int64_t>(size));
  zstream_.next_out = buffer_.data();
  zstream_.avail_out = kBufferSize;
  strmPos_ = strm_.Position();
  Progress();
}

void TCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  zstream_.next_in = nullptr;
  zstream_.avail_in = 0;
  RestorePosition();
  while (Check<ECompressionError>(deflate(&zstream_, Z_FINISH)) != Z_STREAM_END &&
         zstream_.avail_out == 0) {
    WriteOut(kBufferSize);
  }
  const std::size_t pending = kBufferSize - zstream_.avail_out;
  if (pending > 0) WriteOut(pending);
}

std::int64_t TCompressionStream::Read(void* /*buffer*/, std::int64_t /*count*/) {
  throw ECompressionError(kInvalidStreamOperation);
}

std::int64_t TCompressionStream::Write(const void* buffer, std::int64_t count) {
  if (finished_) throw ECompressionError(kInvalidStreamOperation);
  if (count <= 0) return 0;
  const auto* next = static_cast<const Bytef*>(buffer);
  RestorePosition();
  for (std::int64_t left = count; left > 0;) {
    const uInt piece = ZlibCount(left);
    zstream_.next_in = const_cast<Bytef*>(next);  // zlib does not write through next_in
    zstream_.avail_in = piece;
    while (zstream_.avail_in > 0) {
      Check<ECompressionError>(deflate(&zstream_, Z_NO_FLUSH));
      if (zstream_.avail_out == 0) WriteOut(kBufferSize);
    }
    next += piece;
    left -= piece;
  }
  return count;
}

std::int64_t TCompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  if (offset != 0 || origin != SeekOrigin::Current)
    throw ECompressionError(kInvalidStreamOperation);
  return static_cast<std::int64_t>(zstream_.total_in);
}

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source) {
  zstream_.next_in = buffer_.data();
  zstream_.avail_in = 0;
  Check<EDecompressionError>(inflateInit(&zstream_));
}

TDecompressionStream::~TDecompressionStream() {
  // Hand back the input that was read ahead but not consumed, so the source stands right behind
  // the zlib stream.
  try {
    strm_.SetPosition(strmPos_ - static_cast<std::int64_t>(zstream_.avail_in));
  } catch (...) {
    // A destructor cannot report the failed seek; the source is the caller's to check.
  }
  inflateEnd(&zstream_);
}

bool TDecompressionStream::Inflate() {
  while (zstream_.avail_out > 0) {
    if (zstream_.avail_in == 0) {
      zstream_.next_in = buffer_.data();
      zstream_.avail_in =
          static_cast<uInt>(strm_.Read(buffer_.data(), static_cast<std::int64_t>(kBufferSize)));
      strmPos_ = strm_.Position();
      Progress();
    }
    // Once the source is exhausted, inflate either still produces pending output or reports a
    // buffer error, which raises: every pass consumes input, produces output or ends the loop.
    const int code = Check<EDecompressionError>(inflate(&zstream_, Z_NO_FLUSH));
    if (code == Z_STREAM_END) return true;
    // No dictionary is ever supplied, and inflate would keep asking for one without progress.
    if (code == Z_NEED_DICT) throw EDecompressionError(kZlibErrorText);
  }
  return false;
}

std::int64_t TDecompressionStream::Read(void* buffer, std::int64_t count) {
  auto* out = static_cast<Bytef*>(buffer);
  RestorePosition();
  std::int64_t produced = 0;
  while (produced < count) {
    const uInt piece = ZlibCount(count - produced);
    zstream_.next_out = out + produced;
    zstream_.avail_out = piece;
    const bool ended = Inflate();
    produced += piece - zstream_.avail_out;
    if (ended) break;
  }
  return produced;
}

std::int64_t TDecompressionStream::Write(const void* /*buffer*/, std::int64_t /*count*/) {
  throw EDecompressionError(kInvalidStreamOperation);
}

std::int64_t TDecompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  const auto produced = static_cast<std::int64_t>(zstream_.total_out);
  if (offset == 0 && origin == SeekOrigin::Begin) {
    Check<EDecompressionError>(inflateReset(&zstream_));
    zstream_.next_in = buffer_.data();
    zstream_.avail_in = 0;
    strm_.SetPosition(0);
    strmPos_ = 0;
  } else if ((origin == SeekOrigin::Current && offset >= 0) ||
             (origin == SeekOrigin::Begin && offset > produced)) {
    std::int64_t left = origin == SeekOrigin::Current ? offset : offset - produced;
    std::array<Bytef, kSkipPiece> discard;
    while (left > 0) {
      const std::int64_t piece = std::min(left, kSkipPiece);
      ReadBuffer(discard.data(), piece);
      left -= piece;
    }
  } else {
    throw EDecompressionError(kInvalidStreamOperation);
  }
  return static_cast<std::int64_t>(zstream_.total_out);
}

}  // namespace qvx
