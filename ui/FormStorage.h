#pragma once
// A window's section of the settings file: its placement keys, then its own keys. Reading never
// fails on a bad value; writing stops at the first key the file refuses, with an exception.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/ProfileFile.h"

namespace qvx::ui {

// The settings file, qvx32w.INI in the user's configuration directory (Windows form).
std::string SettingsFileName();

// Places the window in the middle of the screen it is on.
void CentreOnScreen(QWidget& form);

// Shows the text of an error that ended an operation; the program goes on.
using TErrorReporter = std::function<void(const std::string& text)>;
TErrorReporter MessageBoxReporter(QWidget* owner);

class TFormStorage {
 public:
  // `fixedSize`: the window keeps its own size and takes only a stored position.
  TFormStorage(QWidget& form, std::string section, bool fixedSize);

  // Opens the settings file for one load or save.
  void Open() { file_.emplace(SettingsFileName()); }

  // Reads FormVersion and the placement, and applies the placement when the stored one is usable.
  // False when the section is to be ignored (FormVersion below 0).
  bool LoadPlacement();
  // Writes FormVersion and the placement keys; `visible` as the Visible key.
  void SavePlacement(bool visible);

  std::optional<std::string> Read(const char* key) const;
  // A check box or radio button from "True" or "False" in any letter case; other words leave it.
  // A radio button set to "True" clears the others of its group, one set to "False" only itself.
  void LoadChecked(const char* key, QAbstractButton& button) const;
  // An integer key: a value that is not a decimal integer counts as 0; nothing when missing.
  std::optional<int> ReadInteger(const char* key) const;

  // Throws std::runtime_error "Unable to write to qvx32w.INI" when the file refuses the key.
  void Write(const char* key, const std::string& value);
  void WriteChecked(const char* key, const QAbstractButton& button);

 private:
  QWidget& form_;
  std::string section_;
  bool fixedSize_;
  std::optional<platform::ProfileFile> file_;
};

}  // namespace qvx::ui
