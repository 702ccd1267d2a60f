/*
 * Builds the Add and Extract dialogs' result texts from their field values.
 */
#include "frontend/DialogResults.h"

#include "platform/WindowsPath.h"

namespace qvx::frontend {

std::string AddDialogResult(const std::string& archive, const std::vector<std::string>& files) {
  // A name of blanks only counts as no name.
  if (platform::TrimBlanks(archive).empty() || files.empty()) return {};
  std::string text = archive + "\r\n";
  for (const std::string& file : files) text += file + "\r\n";
  return text;
}

std::string ExtractDialogResult(bool ok, const std::string& directory) {
  return ok ? directory : std::string();
}

}  // namespace qvx::frontend
