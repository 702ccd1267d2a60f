/*
 * Wraps the Windows file, directory, search, mutex and profile calls that the platform layer
 * needs. Most wrappers first ask the fault injector whether this call should fail; an armed fault
 * sets the last error from InjectedErrorCode and returns the call's usual failure value without
 * touching the system. ReadFully and WriteFully loop over chunks so that byte counts beyond a
 * DWORD work. GrowingText and GetProfileString grow their buffers until the text fits. Callers
 * read GetLastError right after a failure, just as they would for the raw calls.
 */
#include "platform/win32/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/SystemCallFaults.h"

namespace qvx::platform {

// The Windows error that a call failing with this errno value would have left.
int InjectedErrorCode(int errorNumber) {
  // EIO and every errno without a case map to ERROR_IO_DEVICE, so any injected fault leaves some
  // Windows error to report.
  switch (errorNumber) {
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EWOULDBLOCK:
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EIO:
    default:
      return ERROR_IO_DEVICE;
  }
}

namespace sys {
namespace {

// True, with the error set, when an armed fault makes this call fail.
bool FaultInjected(SystemCall call) {
  // CountSystemCall yields an errno only when an armed fault hits this call. The error is set
  // before returning, so the caller's GetLastError sees it exactly as after a real failure.
  const std::optional<int> fault = CountSystemCall(call);
  if (fault) ::SetLastError(static_cast<DWORD>(InjectedErrorCode(*fault)));
  return fault.has_value();
}

// ReadFile and WriteFile take at most a DWORD of bytes per call.
DWORD ChunkOf(std::size_t remaining) {
  // Example: 3 GiB remaining gives a chunk of 1 << 30 bytes, so the read or write loop makes three
  // passes; anything under 1 GiB goes in one call.
  return static_cast<DWORD>(std::min<std::size_t>(remaining, 1u << 30));
}

// A text the ANSI calls can return, grown until it fits. `call` fills a buffer of the given size
// and returns the length it needs or wrote, as GetCurrentDirectory and GetTempPath do.
template <typename Call>
std::string GrowingText(Call call) {
  // MAX_PATH is the first guess. When the buffer is too small these calls return the size they
  // need including the terminator, so a length of at least the buffer size means "try again".
  std::string text(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    // Zero means the call failed; the empty text goes back with the system's error still set.
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    // Example: a 300-character directory against 260 bytes returns 301, the buffer grows to 302,
    // and the next call returns 300, which is below 302.
    text.resize(length + 1);
  }
}

}  // namespace

HANDLE CreateFile(const std::string& path, DWORD access, DWORD shareMode, DWORD disposition) {
  if (FaultInjected(SystemCall::Open)) return INVALID_HANDLE_VALUE;
  return ::CreateFileA(path.c_str(), access, shareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

BOOL CloseHandle(HANDLE handle) {
  return ::CloseHandle(handle);
}

BOOL ReadFully(HANDLE file, void* buffer, std::size_t count, std::size_t& done) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  // Reset first, so that after a failure `done` tells how many bytes arrived before the error.
  done = 0;
  while (done < count) {
    // The fault is consulted for each chunk, so an armed read fault can strike in the middle of a
    // file after earlier chunks were read.
    if (FaultInjected(SystemCall::Read)) return FALSE;
    DWORD got = 0;
    if (!::ReadFile(file, bytes + done, ChunkOf(count - done), &got, nullptr)) return FALSE;
    // A read of zero bytes is the end of the file: the loop stops with done below count and still
    // returns TRUE.
    if (got == 0) break;
    done += got;
  }
  return TRUE;
}

BOOL WriteFully(HANDLE file, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (FaultInjected(SystemCall::Write)) return FALSE;
    DWORD put = 0;
    if (!::WriteFile(file, bytes + done, ChunkOf(count - done), &put, nullptr)) return FALSE;
    // A write that makes no progress would loop for ever; the system does not say why.
    if (put == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += put;
  }
  return TRUE;
}

BOOL SetFilePointer(HANDLE file, LONGLONG distance, DWORD method, LONGLONG& position) {
  if (FaultInjected(SystemCall::Seek)) return FALSE;
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  LARGE_INTEGER now{};
  if (!::SetFilePointerEx(file, move, &now, method)) return FALSE;
  // `position` receives the new absolute offset only when the move succeeded.
  position = now.QuadPart;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  if (FaultInjected(SystemCall::Write)) return FALSE;
  return ::SetEndOfFile(file);
}

BOOL FlushFileBuffers(HANDLE file) {
  if (FaultInjected(SystemCall::Fsync)) return FALSE;
  return ::FlushFileBuffers(file);
}

BOOL GetFileSize(HANDLE file, LONGLONG& size) {
  if (FaultInjected(SystemCall::Stat)) return FALSE;
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(file, &value)) return FALSE;
  size = value.QuadPart;
  return TRUE;
}

BOOL MoveFile(const std::string& from, const std::string& to, DWORD flags) {
  if (FaultInjected(SystemCall::Rename)) return FALSE;
  return ::MoveFileExA(from.c_str(), to.c_str(), flags);
}

BOOL DeleteFile(const std::string& path) {
  if (FaultInjected(SystemCall::Unlink)) return FALSE;
  return ::DeleteFileA(path.c_str());
}

BOOL CreateDirectory(const std::string& path) {
  if (FaultInjected(SystemCall::Mkdir)) return FALSE;
  return ::CreateDirectoryA(path.c_str(), nullptr);
}

BOOL RemoveDirectory(const std::string& path) {
  // Removing a directory counts as an unlink, like deleting a file, so one armed Unlink fault
  // strikes whichever of the two comes first.
  if (FaultInjected(SystemCall::Unlink)) return FALSE;
  return ::RemoveDirectoryA(path.c_str());
}

BOOL GetFileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  if (FaultInjected(SystemCall::Stat)) return FALSE;
  return ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
}

HANDLE FindFirstFile(const std::string& pattern, WIN32_FIND_DATAA& data) {
  if (FaultInjected(SystemCall::Open)) return INVALID_HANDLE_VALUE;
  return ::FindFirstFileA(pattern.c_str(), &data);
}

BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA& data) {
  if (FaultInjected(SystemCall::Read)) return FALSE;
  return ::FindNextFileA(search, &data);
}

void FindClose(HANDLE search) {
  ::FindClose(search);
}

BOOL GetTempFileName(const std::string& directory, const std::string& prefix, std::string& path) {
  if (FaultInjected(SystemCall::Open)) return FALSE;
  // A uUnique of 0 makes GetTempFileNameA create the empty file itself, which is how it proves
  // that the name is free.
  char name[MAX_PATH + 1] = {};
  if (::GetTempFileNameA(directory.c_str(), prefix.c_str(), 0, name) == 0) return FALSE;
  path = name;
  return TRUE;
}

HANDLE LockNamedMutex(const std::string& name) {
  // The failure value here is nullptr, which is what CreateMutexA returns on failure, not
  // INVALID_HANDLE_VALUE.
  if (FaultInjected(SystemCall::Lock)) return nullptr;
  // Not requesting initial ownership means ownership always comes from the wait below, whether the
  // mutex was just created or already existed.
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return nullptr;
  // An abandoned mutex (its holder ended without releasing it) is granted like a released one.
  if (::WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) {
    // The wait's error is saved before CloseHandle, which could overwrite it, and is restored for
    // the caller.
    const DWORD error = ::GetLastError();
    ::CloseHandle(mutex);
    ::SetLastError(error);
    return nullptr;
  }
  return mutex;
}

// ReleaseMutex works only for the thread that owns the mutex, so this must run on the thread that
// locked it.
void UnlockNamedMutex(HANDLE mutex) {
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

BOOL GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                      std::string& value) {
  if (FaultInjected(SystemCall::Read)) return FALSE;
  // A default that no stored value can be tells a missing key from an empty value.
  static constexpr char kMissing[] = "\x01";
  std::string buffer(256, '\0');
  for (;;) {
    const DWORD length =
        ::GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buffer.data(),
                                   static_cast<DWORD>(buffer.size()), path.c_str());
    // A value cut off to fit returns size - 1, so length + 1 < size means it fitted. The second
    // test stops the doubling before the size could overflow a DWORD. Example: a 300-character
    // value in 256 bytes returns 255, and the buffer doubles to 512.
    if (length + 1 < buffer.size() || buffer.size() >= std::numeric_limits<DWORD>::max() / 2) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  // Compared after the resize, so only the untouched default itself counts as missing; a stored
  // value that merely begins with it does not.
  if (buffer == kMissing) {
    ::SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  value = std::move(buffer);
  return TRUE;
}

BOOL WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  if (FaultInjected(SystemCall::Write)) return FALSE;
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

std::string CurrentDirectory() {
  // Not faulted: only the wrapped call decides whether this fails.
  return GrowingText([](DWORD size, char* text) { return ::GetCurrentDirectoryA(size, text); });
}

std::string TempPath() {
  return GrowingText([](DWORD size, char* text) { return ::GetTempPathA(size, text); });
}

}  // namespace sys
}  // namespace qvx::platform
