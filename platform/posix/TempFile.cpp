/*
 * Creates a new temporary file "<prefix><8 random characters>.tmp" in a directory. The name comes
 * from a per-thread generator, and File::CreateNew opens the file only if the name is free. An
 * EEXIST failure triggers another random name, for up to 100 attempts.
 */
#include "platform/TempFile.h"

#include <cerrno>
#include <random>

#include "platform/IoError.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {
namespace {

constexpr int kRandomCharacters = 8;
constexpr int kCreateAttempts = 100;

std::string RandomAlphanumerics() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Each thread seeds its own generator once from random_device, so threads share no generator
  // state.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  // sizeof counts the terminating NUL, so 63 - 2 = 61 is the last index of the 62 letters and
  // digits.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string text;
  for (int i = 0; i < kRandomCharacters; ++i) text += kAlphabet[pick(generator)];
  return text;
}

}  // namespace

// "<prefix><random>.tmp", created exclusively; another name is tried while one is taken.
File CreateUniqueFile(const std::string& directory, const std::string& prefix) {
  const std::string base = WithTrailingBackslash(directory) + prefix;
  for (int attempt = 1;; ++attempt) {
    try {
      return File::CreateNew(base + RandomAlphanumerics() + ".tmp");
    } catch (const IoError& error) {
      // Any other error is rethrown at once, and so is EEXIST on the 100th attempt.
      if (error.errorCode() != EEXIST || attempt == kCreateAttempts) throw;
    }
  }
}

}  // namespace qvx::platform
