/*
 * Runs the Win32 ANSI open and save dialogs and the folder browser, set up from the front end's
 * dialog descriptions. RunFileDialog builds the filter string with FilterText, gives the dialog a
 * large names buffer and turns its reply into full paths with SplitNames. BrowseForFolder
 * preselects initialDir through BrowseCallback and turns the returned item list into a path.
 */
#include "winui/FileDialogs.h"

namespace qvx::winui {

namespace {

// Room for the names of many files chosen at once.
constexpr std::size_t kNamesBuffer = 64 * 1024;

// The filters as the dialog takes them: description, NUL, pattern, NUL..., then one more NUL.
std::string FilterText(const frontend::TFileDialogSpec& dialogSetup) {
  // For filters {"Text files", "*.txt"} the result is "Text files\0*.txt\0\0".
  std::string text;
  for (const frontend::TFileFilter& filter : dialogSetup.filters) {
    text += filter.description;
    text += '\0';
    text += filter.pattern;
    text += '\0';
  }
  text += '\0';
  return text;
}

// The names an open dialog of several files returned: one full path, or the folder followed by
// each name, NUL separated.
std::vector<std::string> SplitNames(const char* buffer, bool multiSelect) {
  std::vector<std::string> parts;
  // Each step skips a name and its NUL; the loop stops at the empty name that the double NUL ends
  // with.
  for (const char* part = buffer; *part != '\0'; part += std::string_view(part).size() + 1) {
    parts.emplace_back(part);
  }
  // A single part is one file already written as a full path, even in multi-select mode.
  if (!multiSelect || parts.size() <= 1) return parts;
  std::string folder = parts.front();
  // A root such as "C:\" already ends in a backslash; otherwise one is added, so "C:\dir" and
  // "a.txt" give "C:\dir\a.txt".
  if (!folder.ends_with('\\')) folder += '\\';
  std::vector<std::string> files;
  for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM /*lParam*/, LPARAM data) {
  // Once the browser is ready, selects the folder whose path came in `data`; TRUE says `data` is a
  // path string.
  if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

}  // namespace

std::vector<std::string> RunFileDialog(HWND owner, frontend::TFileDialog dialog,
                                       const std::string& initialDir) {
  const frontend::TFileDialogSpec& setup = frontend::FileDialogSpec(dialog);
  const std::string filters = FilterText(setup);
  std::string names(kNamesBuffer, '\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = setup.filters.empty() ? nullptr : filters.c_str();
  // The dialog counts filters from 1, so initialFilter 0 selects the first.
  ofn.nFilterIndex = static_cast<DWORD>(setup.initialFilter + 1);
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = static_cast<DWORD>(names.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrDefExt = setup.defaultExtension.empty() ? nullptr : setup.defaultExtension.c_str();
  // OFN_NOCHANGEDIR leaves the process's current directory as it was after the dialog closes.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (setup.multiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (setup.mustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (setup.confirmOverwrite) ofn.Flags |= OFN_OVERWRITEPROMPT;
  const bool save = dialog == frontend::TFileDialog::SaveArchive;
  const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  // Cancel and failure both return FALSE and give an empty list.
  if (chosen == FALSE) return {};
  return SplitNames(names.c_str(), setup.multiSelect);
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& initialDir) {
  char chosen[MAX_PATH] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = chosen;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = BrowseCallback;
  browse.lParam = reinterpret_cast<LPARAM>(initialDir.c_str());
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderA(&browse);
  if (folder == nullptr) return std::nullopt;
  const BOOL named = SHGetPathFromIDListA(folder, chosen);
  // The shell allocates the item list; it is freed whether or not it named a path.
  CoTaskMemFree(folder);
  if (named == FALSE) return std::nullopt;
  return std::string(chosen);
}

}  // namespace qvx::winui
