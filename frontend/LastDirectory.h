#pragma once
// The directory the user last chose a file or a folder in during this run. A front end calls it
// to start each file or folder dialog there, and tells it every choice; before the first choice
// each dialog keeps its own starting directory. Names are native on this system.

#include <string>

namespace qvx::frontend {

// Empty before the first choice of the run.
std::string LastDirectory();
// The last directory, or `otherwise` before the first choice.
std::string LastDirectoryOr(const std::string& otherwise);
// Remembers the directory of a chosen file (relative names against the current directory).
void RememberFile(const std::string& nativeFile);
// Remembers a chosen folder itself.
void RememberFolder(const std::string& nativeFolder);

}  // namespace qvx::frontend
