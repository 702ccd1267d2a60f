#pragma once
// The password marker: the name of the entry that records an archive's password is this text
// followed by the password. The one rule for which entry is the marker lives here, and every part
// of the engine that hides, skips or looks up the marker entry asks it, so the gate never accepts a
// password through an entry that the listing would show.

#include <string_view>

namespace qvx {

inline constexpr std::string_view kPasswordMarker = "qvx32pwd";

// True when an entry of this Name is a password marker entry: the Name begins with the marker in
// exactly these letters (the engine always writes it so). An entry named "QVX32PWDx" is an
// ordinary file.
inline bool IsPasswordMarkerName(std::string_view name) {
  return name.starts_with(kPasswordMarker);
}

// True when a text names the marker anywhere, so that it must not be shown.
inline bool ContainsPasswordMarker(std::string_view text) {
  return text.find(kPasswordMarker) != std::string_view::npos;
}

}  // namespace qvx
