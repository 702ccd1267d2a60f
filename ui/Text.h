#pragma once
// Text between the engine's strings and the toolkit's: the engine's bytes are UTF-8 on this
// system, and paths are shown in the native form (backslashes as slashes).

#include <QString>
#include <string>
#include <string_view>

#include "platform/NativePath.h"

namespace qvx::ui {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
  return text.toUtf8().toStdString();
}

// Windows-form text as it is shown on this system (see platform::ToDisplayText).
inline QString ForDisplay(std::string_view text) {
  return ToQString(platform::ToDisplayText(text));
}

}  // namespace qvx::ui
