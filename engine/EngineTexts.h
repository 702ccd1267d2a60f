#pragma once
// Every text the engine shows: event texts, messages-window lines and error-log lines. Texts that
// take a name are followed by it; those with "%s" are formatted with it.

#include <string>

#include "platform/SystemKind.h"

namespace qvx::texts {

// The pattern with its first "%s" or "%d" replaced by the value.
inline std::string Format(const char* pattern, const std::string& value) {
  std::string text = pattern;
  auto at = text.find("%s");
  if (at == std::string::npos) at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// OnErrorLogged texts.
inline constexpr const char* kArchiveFileNotFound = "Archive file not found";
inline constexpr const char* kUnableToOpenFile = "Unable to open file (%s)";
inline constexpr const char* kArchiveCorrupted = "The archive file appears to be corrupted";
inline constexpr const char* kUnableToReadFileList = "Unable to read archive file list";
inline constexpr const char* kNoArchiveOpen = "No archive is currently open";
inline constexpr const char* kIndexOutOfBounds = "Index out of bounds";
inline constexpr const char* kFileNotFoundInArchive = "File not found in archive";
inline constexpr const char* kUnableToCreateDestinationPath = "Unable to create destination path";
inline constexpr const char* kFileIsCorrupt = "File (%d) is corrupt";
inline constexpr const char* kFileFailedCrcCheck = "File (%d) failed CRC check";

// Texts of errors that abandon an operation or refuse an input.
inline constexpr const char* kArchiveTooLarge = "The archive would exceed 2147483647 bytes";
inline constexpr const char* kOperationCancelled = "Operation cancelled";
inline constexpr const char* kPasswordRefused =
    "Password refused: it must have at most 192 characters and none of \\ / : * ? \" < > | or "
    "control characters";
// An archive entry whose name or path would lead outside the destination (followed by its key).
inline constexpr const char* kUnsafeEntryRefused = "Unsafe name refused: ";

// Messages-window lines (followed by the archive name).
inline constexpr const char* kLineArchiveNotFound = "Error - Archive not found ";
inline constexpr const char* kLineUnableToOpenArchive = "Error- Unable to open archive ";
inline constexpr const char* kLineInvalidArchive = "Invalid archive ";
inline constexpr const char* kLineRegistryReadErrorFile = "Registry read error, file ";
inline constexpr const char* kLineNoArchiveOpen = "Error - No archive open";
inline constexpr const char* kLineInvalidPassword = "Invalid archive password: ";
inline constexpr const char* kLineFileCreationError = "File creation error";

// Error-log lines.
inline constexpr const char* kLogArchiveNotFound = "Archive not found ";
inline constexpr const char* kLogUnableToOpenArchive = "Unable to open archive ";
inline constexpr const char* kLogInvalidArchive = "Invalid archive ";
inline constexpr const char* kLogRegistryReadError = "Registry read error";
inline constexpr const char* kLogNoArchiveOpen = "No archive open";
inline constexpr const char* kLogIndexBounds = "Index bounds";
inline constexpr const char* kLogFileNotFound = "File not found ";
inline constexpr const char* kLogErrorPathCreation = "Error path creation ";
inline constexpr const char* kLogInvalidPassword = "Invalid archive password ";
inline constexpr const char* kLogFileCreationError = "File creation error";

// A directory entry that a search passed over (followed by its path, ": " and the reason).
inline constexpr const char* kSkippedEntry = "Skipped ";

// Report lines and operation texts.
inline constexpr const char* kPercentLine = "@PERCENT@";
inline constexpr const char* kExtracting = "Extracting %s";
inline constexpr const char* kAdding = "Adding %s";
inline constexpr const char* kUpdating = "Updating %s";
inline constexpr const char* kDeleting = "Deleting ";
inline constexpr const char* kWritingRegistry = "Writing archive registry";

// The error log when none is named: the root of the current drive on Windows; on POSIX, where a
// user cannot write to the root, the current directory.
inline constexpr const char* kDefaultErrorLogFileName =
    platform::kWindowsSystem ? "\\QVX_ERR.txt" : "QVX_ERR.txt";
// A log that could not be written (followed by its name); said once per operation.
inline constexpr const char* kErrorLogNotWritten = "Unable to write the error log ";
// An adding mask or name that selected no file (followed by the mask).
inline constexpr const char* kNoFileMatches = "No file matches ";

// Defaults.
inline constexpr const char* kDefaultArchiveExtension = ".ZIV";
inline constexpr const char* kTempFilePrefix = "QVX";

}  // namespace qvx::texts
