#pragma once
// The one exception type of the platform layer: a failed system operation on a named file.

#include <stdexcept>
#include <string>

namespace qvx::platform {

// The system's own text for an error number ("No space left on device").
std::string SystemErrorText(int errorCode);

class IoError : public std::runtime_error {
 public:
  // operation: what was attempted ("open", "write", "rename"...); path: the Windows-form name;
  // errorCode: the system's error number (errno on POSIX, GetLastError() on Windows). The message
  // reads "<operation> <path>: <system text>".
  IoError(std::string operation, std::string path, int errorCode);

  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  int errorCode() const { return errorCode_; }

 private:
  std::string operation_;
  std::string path_;
  int errorCode_;
};

// The system's text for one of its error numbers (errno on POSIX, a Windows error code on Windows).
std::string SystemErrorText(int errorCode);

}  // namespace qvx::platform
