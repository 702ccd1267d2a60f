#pragma once
// Deflating and inflating streams over zlib (zlib framing, window bits 15, memory level 8, default
// strategy), wrapped around another stream that the caller owns.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "compress/Stream.h"

namespace qvx {

enum TFileCompressionLevel : std::uint8_t { fcNone, fcFastest, fcDefault, fcMaximum };

// The zlib level for a compression level: fcNone 0, fcFastest 1, fcDefault -1, fcMaximum 9. Any
// other value gives a level that zlib refuses.
int ZlibLevel(TFileCompressionLevel level);

class EZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

// Text of the exception raised for an operation that a compression stream does not allow.
inline constexpr const char* kInvalidStreamOperation = "Invalid stream operation";
// Text of the exception raised for a negative zlib return code.
inline constexpr const char* kZlibErrorText = "error";

class TCustomZlibStream : public TStream {
 public:
  static constexpr std::size_t kBufferSize = 65536;

  // Fired after each transfer of a buffer to or from the underlying stream.
  std::function<void(TCustomZlibStream& sender)> OnProgress;

  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;

 protected:
  explicit TCustomZlibStream(TStream& underlying);
  ~TCustomZlibStream() override = default;
  virtual void Progress();
  // Moves the underlying stream back to where this stream last left it, in case someone else
  // moved it in the meantime.
  void RestorePosition();

  TStream& strm_;         // the underlying stream, not owned
  std::int64_t strmPos_;  // where this stream last left the underlying stream
  z_stream zstream_{};    // zlib's state, with its total in/out counters
  std::array<Bytef, kBufferSize> buffer_{};
};

class TCompressionStream final : public TCustomZlibStream {
 public:
  TCompressionStream(TFileCompressionLevel level, TStream& destination);
  // Finishes the stream if Finish() was not called; a failure there is swallowed, so callers that
  // must know whether the output is complete call Finish() themselves.
  ~TCompressionStream() override;

  // Finishes the zlib stream and writes the rest of the output to the destination. Raises on a
  // zlib or write failure. Later writes raise; calling it again does nothing.
  void Finish();

  std::int64_t Read(void* buffer, std::int64_t count) override;  // always raises
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Only Seek(0, Current) is allowed: the number of bytes written into the stream so far. So the
  // size cannot be asked for.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  // Writes the first size bytes of the buffer to the destination and empties the buffer.
  void WriteOut(std::size_t size);

  bool finished_ = false;
};

class TDecompressionStream final : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream& source);
  // Moves the source back by the input that was read ahead but not consumed.
  ~TDecompressionStream() override;

  // Reads count bytes; once the zlib stream has ended, returns the shorter count it produced.
  // Input that ends early or is not zlib data raises EDecompressionError.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;  // always raises
  // Seek(0, Begin) rewinds: inflate starts over and the source goes to its position 0. A seek
  // forward (from Current, or from Begin past the bytes produced so far) reads and discards. Any
  // other seek raises, a seek from the end (and so asking for the size) among them. Returns the
  // number of bytes produced so far.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

 private:
  // Inflates into zlib's output space until it is full or the zlib stream ends; true at the end.
  bool Inflate();
};

}  // namespace qvx
