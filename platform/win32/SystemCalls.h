#pragma once
// The one place where the Windows platform layer calls the operating system. Every wrapper consults
// the fault injector of SystemCallFaults.h first; like the calls they wrap, they report a failure
// by their result (FALSE, INVALID_HANDLE_VALUE, 0) and leave the error in GetLastError().

#include <cstddef>
#include <string>

#include "platform/win32/WindowsApi.h"

namespace qvx::platform::sys {

// CreateFile; counts as an open.
HANDLE CreateFile(const std::string& path, DWORD access, DWORD shareMode, DWORD disposition);
// Never faulted.
BOOL CloseHandle(HANDLE handle);

// Reads until `count` bytes or the end of the file; FALSE on failure, else `done` bytes were read.
BOOL ReadFully(HANDLE file, void* buffer, std::size_t count, std::size_t& done);
// Writes all `count` bytes, continuing after short writes.
BOOL WriteFully(HANDLE file, const void* buffer, std::size_t count);
BOOL SetFilePointer(HANDLE file, LONGLONG distance, DWORD method, LONGLONG& position);
// SetEndOfFile at the current position; counts as a write.
BOOL SetEndOfFile(HANDLE file);
// FlushFileBuffers; counts as an fsync.
BOOL FlushFileBuffers(HANDLE file);
// GetFileSizeEx; counts as a stat.
BOOL GetFileSize(HANDLE file, LONGLONG& size);

// MoveFileEx; counts as a rename.
BOOL MoveFile(const std::string& from, const std::string& to, DWORD flags);
// DeleteFile; counts as an unlink.
BOOL DeleteFile(const std::string& path);
// CreateDirectory; counts as a mkdir.
BOOL CreateDirectory(const std::string& path);
// RemoveDirectory; counts as an unlink.
BOOL RemoveDirectory(const std::string& path);
// GetFileAttributesEx; counts as a stat.
BOOL GetFileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);

// FindFirstFile counts as an open, FindNextFile as a read.
HANDLE FindFirstFile(const std::string& pattern, WIN32_FIND_DATAA& data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA& data);
void FindClose(HANDLE search);

// GetTempFileName: creates "<prefix><hex>.tmp" in the directory; counts as an open. The name is
// returned in `path`.
BOOL GetTempFileName(const std::string& directory, const std::string& prefix, std::string& path);

// A named mutex, created or opened, then waited for without a time limit; counts as a lock.
HANDLE LockNamedMutex(const std::string& name);
void UnlockNamedMutex(HANDLE mutex);

// GetPrivateProfileString counts as a read, WritePrivateProfileString as a write. Reading gives
// FALSE when the section or key is missing.
BOOL GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                      std::string& value);
BOOL WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// GetCurrentDirectory and GetTempPath; empty with the error set on failure. Never faulted.
std::string CurrentDirectory();
std::string TempPath();

}  // namespace qvx::platform::sys
