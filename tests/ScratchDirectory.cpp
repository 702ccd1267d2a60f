#include "tests/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/NativePath.h"

namespace fs = std::filesystem;

namespace qvx::test {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (fs::temp_directory_path() / "qvx-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Give back write permission first so read-only files and directories can be removed.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

std::string ScratchDirectory::Native(const std::string& relative) const {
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
