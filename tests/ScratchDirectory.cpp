/*
 * Creates and removes the tests' scratch directory and switches the current directory for a scope,
 * using std::filesystem directly. The constructor tries random names under the temporary directory
 * until one can be created. The destructors use the error_code overloads, so they ignore failures
 * and never throw.
 */
#include "tests/ScratchDirectory.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/NativePath.h"

namespace fs = std::filesystem;

namespace qvx::test {

ScratchDirectory::ScratchDirectory() {
  // A new directory under a random name; a name that is taken is never reused.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("qvx-test-" + std::to_string(random()));
    // create_directory returns false when the name already exists, so another random name is
    // tried; after 100 tries the constructor throws.
    if (fs::create_directory(candidate)) {
      root_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Give back write permission first so read-only files and directories can be removed.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Symbolic links are skipped so that permissions are never changed on targets that may lie
    // outside the directory.
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string ScratchDirectory::Native(const std::string& relative) const {
  // An empty relative name gives the root itself, with no trailing slash.
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string ScratchDirectory::Windows(const std::string& relative) const {
  return platform::FromNativePath(Native(relative));
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& nativeDirectory)
    : previous_(fs::current_path().string()) {
  fs::current_path(nativeDirectory);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace qvx::test
