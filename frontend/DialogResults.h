#pragma once
// What the Add and Extract dialogs hand back to the main window, from their fields. A front end
// calls these when its dialog closes; TMainWindowCommands reads the results (MainWindowCommands.h).
// Closing the Add dialog with the title-bar button counts as its OK; closing the Extract dialog
// that way counts as its Cancel. Texts are as the fields hold them.

#include <string>
#include <vector>

namespace qvx::frontend {

// The archive name as typed (blanks kept), then each file, each followed by CR LF; empty when the
// name is blank or no file was chosen. "Cancel" empties both fields first.
std::string AddDialogResult(const std::string& archive, const std::vector<std::string>& files);

// The directory box's text when the dialog was left through OK, otherwise empty. The text is not
// checked: it need not name an existing directory.
std::string ExtractDialogResult(bool ok, const std::string& directory);

}  // namespace qvx::frontend
