#pragma once
// A byte stream with a position, in the manner of the runtime's TStream: the compression streams
// wrap one, the engine reads and writes archives and files through them.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/File.h"

namespace qvx {

using platform::SeekOrigin;

// Raised by ReadBuffer / WriteBuffer when the stream moved fewer bytes than asked for, and by
// streams for operations they do not allow.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;

  // Moves up to count bytes; the result is the number moved (fewer than count only at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
  // The size, found by seeking to the end and back.
  virtual std::int64_t Size();
  // Cuts or extends the stream to the given size; streams that cannot do so raise EStreamError.
  virtual void SetSize(std::int64_t size);

  // Move exactly count bytes or raise EStreamError ("Stream read error" / "Stream write error").
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from the source's current position; count 0 copies the whole source from
  // its beginning. Returns the number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

 protected:
  TStream() = default;
  TStream(const TStream&) = default;
  TStream& operator=(const TStream&) = default;
};

// A stream over a growable buffer in memory.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  void SetSize(std::int64_t size) override;
  void Clear();
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::vector<std::uint8_t>& data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};

// A stream over an open file, which the caller owns and keeps open while the stream is used.
class TFileStream final : public TStream {
 public:
  explicit TFileStream(platform::File& file) : file_(file) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return file_.Size(); }
  void SetSize(std::int64_t size) override { file_.Truncate(size); }

  platform::File& file() { return file_; }

 private:
  platform::File& file_;
};

}  // namespace qvx
