#pragma once
// Every text the engine shows: event texts, messages-window lines and error-log lines. Texts that
// take a name are followed by it; those with "%s" are formatted with it.

namespace qvx::texts {

// OnErrorLogged texts.
inline constexpr const char* kArchiveFileNotFound = "Archive file not found";
inline constexpr const char* kUnableToOpenFile = "Unable to open file (%s)";
inline constexpr const char* kArchiveCorrupted = "The archive file appears to be corrupted";
inline constexpr const char* kUnableToReadFileList = "Unable to read archive file list";
inline constexpr const char* kNoArchiveOpen = "No archive is currently open";
inline constexpr const char* kIndexOutOfBounds = "Index out of bounds";

// Messages-window lines (followed by the archive name).
inline constexpr const char* kLineArchiveNotFound = "Error - Archive not found ";
inline constexpr const char* kLineUnableToOpenArchive = "Error- Unable to open archive ";
inline constexpr const char* kLineInvalidArchive = "Invalid archive ";
inline constexpr const char* kLineRegistryReadErrorFile = "Registry read error, file ";

// Error-log lines.
inline constexpr const char* kLogArchiveNotFound = "Archive not found ";
inline constexpr const char* kLogUnableToOpenArchive = "Unable to open archive ";
inline constexpr const char* kLogInvalidArchive = "Invalid archive ";
inline constexpr const char* kLogRegistryReadError = "Registry read error";
inline constexpr const char* kLogNoArchiveOpen = "No archive open";
inline constexpr const char* kLogIndexBounds = "Index bounds";

// A directory entry that a search passed over (followed by its path, ": " and the reason).
inline constexpr const char* kSkippedEntry = "Skipped ";

// Report lines.
inline constexpr const char* kPercentLine = "@PERCENT@";

// Defaults.
inline constexpr const char* kDefaultErrorLogFileName = "\\QVX_ERR.txt";
inline constexpr const char* kDefaultArchiveExtension = ".ZIV";
inline constexpr const char* kTempFilePrefix = "QVX";

}  // namespace qvx::texts
