#pragma once
// The system's open and save dialogs (GetOpenFileName, GetSaveFileName) and folder browser, set up
// as the program's dialogs are described in the front-end logic.

#include <optional>
#include <string>
#include <vector>

#include "frontend/FileDialogs.h"
#include "winui/Win32.h"

namespace qvx::winui {

// Runs the dialog over `owner`, starting in `initialDir` (the current directory when empty): the
// chosen files, full paths, in the order the dialog returns them; empty when cancelled.
std::vector<std::string> RunFileDialog(HWND owner, frontend::TFileDialog dialog,
                                       const std::string& initialDir = {});

// The folder browser, starting at `initialDir`: the chosen folder, or nothing when cancelled.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& initialDir);

}  // namespace qvx::winui
