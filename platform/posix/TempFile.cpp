#include "platform/TempFile.h"

#include <cerrno>
#include <random>

#include "platform/FileSystem.h"
#include "platform/IoError.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::platform {
namespace {

constexpr int kRandomCharacters = 8;
constexpr int kCreateAttempts = 100;

std::string RandomAlphanumerics() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string text;
  for (int i = 0; i < kRandomCharacters; ++i) text += kAlphabet[pick(generator)];
  return text;
}

// Creates "<directory><prefix><random>.tmp" exclusively, trying other names while one is taken.
File CreateUniqueFile(const std::string& directory, const std::string& prefix) {
  const std::string base = WithTrailingBackslash(directory) + prefix;
  for (int attempt = 1;; ++attempt) {
    try {
      return File::CreateNew(base + RandomAlphanumerics() + ".tmp");
    } catch (const IoError& error) {
      if (error.errorCode() != EEXIST || attempt == kCreateAttempts) throw;
    }
  }
}

std::string DirectoryOfTarget(const std::string& target) {
  const std::string_view directory = DirectoryPart(target);
  return directory.empty() ? CurrentDirectory() : std::string(directory);
}

}  // namespace

std::string CreateTempFile(const std::string& directory, const std::string& prefix) {
  return CreateUniqueFile(directory.empty() ? TempDirectory() : directory, prefix).path();
}

AtomicFileWriter::AtomicFileWriter(const std::string& target)
    : target_(target),
      file_(CreateUniqueFile(DirectoryOfTarget(target), "QVX")),
      tempPath_(file_.path()) {}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Commit(Durability durability) {
  const bool flushed = durability == Durability::Flushed;
  try {
    if (flushed) file_.Sync();
    file_.Close();
    RenameFile(tempPath_, target_);
  } catch (...) {
    Discard();
    throw;
  }
  tempPending_ = false;
  if (flushed) SyncDirectory(DirectoryOfTarget(target_));
}

void AtomicFileWriter::Discard() noexcept {
  if (!tempPending_) return;
  tempPending_ = false;
  if (file_.IsOpen()) {
    try {
      file_.Close();
    } catch (const IoError&) {
      // The file is being thrown away; a failed close changes nothing.
    }
  }
  DeleteFile(tempPath_);
}

}  // namespace qvx::platform
