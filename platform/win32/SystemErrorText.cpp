/*
 * Turns a Windows error code into the system's message text, trimmed of its trailing full stop,
 * blanks and line break. When the system has no text, it returns a fallback that names the code.
 */
#include "platform/IoError.h"
#include "platform/win32/WindowsApi.h"

namespace qvx::platform {

std::string SystemErrorText(int errorCode) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : std::string();
  // The system allocated the buffer, so it is freed with LocalFree on every path that received
  // one.
  if (text != nullptr) ::LocalFree(text);
  // The system's texts end with a full stop and a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(errorCode) : message;
}

}  // namespace qvx::platform
