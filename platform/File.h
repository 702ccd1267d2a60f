#pragma once
// An open file, addressed by a Windows-form name. Every failure throws IoError naming the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace qvx::platform {

enum class SeekOrigin { Begin, Current, End };

// Advisory locking. A reader that "denies other writers" takes a shared lock; a writer takes an
// exclusive one. Locks are tried without waiting: a lock held elsewhere makes the open fail.
enum class FileLock { None, Shared, Exclusive };

class File {
 public:
  // Opens an existing file for reading.
  static File OpenRead(const std::string& path, FileLock lock = FileLock::None);
  // Opens an existing file for reading and writing.
  static File OpenReadWrite(const std::string& path, FileLock lock = FileLock::None);
  // Creates the file, or truncates an existing one, for writing (and reading). When the name is a
  // symbolic link, the link is replaced by a new file, never written through.
  static File Create(const std::string& path, FileLock lock = FileLock::None);
  // Creates a file that must not exist yet (exclusive creation).
  static File CreateNew(const std::string& path, FileLock lock = FileLock::None);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes, ignoring errors

  // Reads up to count bytes; fewer only at the end of the file.
  std::size_t Read(void* buffer, std::size_t count);
  // Writes all count bytes or throws.
  void Write(const void* buffer, std::size_t count);
  // Copies up to `count` bytes from `source`, at its position, to this file at its position; both
  // positions advance. Returns the number copied, fewer only where `source` ends. The system copies
  // the bytes itself where it can, without bringing them through this process.
  std::int64_t CopyFrom(File& source, std::int64_t count);
  // Returns the new position.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
  std::int64_t Position();
  std::int64_t Size();
  // Cuts or extends the file to the given size.
  void Truncate(std::int64_t size);
  // Flushes the file's data to the disk.
  void Sync();
  // Asks the system to start writing the range to the disk without waiting for it, so that a later
  // Sync has less left to wait for. Only a request: where the system has no such call, or the call
  // fails, nothing happens.
  void StartWriteback(std::int64_t offset, std::int64_t count);
  // Closes the file, reporting a failure of the close itself.
  void Close();

  bool IsOpen() const { return handle_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  enum class OpenMode { Read, ReadWrite, Create, CreateNew };
  File(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  static File Open(const std::string& path, OpenMode mode, FileLock lock);
  // CopyFrom through a buffer of this process, for files the system cannot copy between.
  std::int64_t CopyThroughBuffer(File& source, std::int64_t count);

  std::intptr_t handle_ = -1;  // the system's handle; -1 when closed
  std::string path_;
};

}  // namespace qvx::platform
