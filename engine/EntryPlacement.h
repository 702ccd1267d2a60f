#pragma once
// Where extraction puts an entry's file, worked out from the entry and the path properties alone,
// so the files of several entries can be written side by side ahead of their turn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ArchiveFormat.h"
#include "platform/TempFile.h"

namespace qvx {

// The destination and the path properties that place entries below it, as they stand when an
// extraction begins.
struct PlacementRules {
  std::string destination;
  bool blankDestination = false;  // the current directory is the destination
  bool withPath = false;          // ExtractWithPath
  std::string behindFolder;       // ExtractBehindFoolder in its working form
  int subDirLowLevel = -1;
  // Nothing when it could not be read; it is then asked for again where it is needed.
  std::optional<std::string> currentDirectory;
};

struct EntryPlacement {
  enum class Kind {
    Placed,      // the file goes to `fileName` in `directory`
    Refused,     // the entry's name or stored path would lead outside the destination
    PassedOver,  // the entry is not extracted and nothing is said: its folder is not in its path,
                 // or its directory is deeper than SubDirLowLevel allows
  };
  Kind kind = Kind::PassedOver;
  std::string directory;
  std::string fileName;
};

// Raises platform::IoError when the current directory is needed and cannot be read.
EntryPlacement PlaceEntry(const PlacementRules& rules, const TRegistryEntry& entry);

// An entry's contents written whole, ahead of the entry's turn, to a file beside its final name;
// put in place or thrown away when the turn comes, unless it could be put in place at once.
struct PreparedFile {
  std::unique_ptr<platform::AtomicFileWriter> writer;  // its file already closed
  std::uint32_t crc = 0;                               // of the contents
  bool inPlace = false;  // already renamed to its final name, where nothing was before
};

}  // namespace qvx
