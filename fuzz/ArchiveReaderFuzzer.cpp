// Feeds arbitrary bytes to the archive reader: checking the trailer, reading the registry and
// reading every data block it describes must refuse or succeed, never crash, hang or over-read.

#include <cstddef>
#include <cstdint>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/Crc32.h"
#include "engine/DataBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvx::TMemoryStream archive;
  archive.data().assign(data, data + size);
  // Random bytes almost never carry a matching checksum; give them one, so that every input reaches
  // the registry and the data blocks.
  if (size >= qvx::kTrailerSize) {
    const std::size_t body = size - qvx::kTrailerSize;
    const std::uint32_t crc = qvx::Crc32(data, body);
    for (std::size_t i = 0; i < 4; ++i)
      archive.data()[body + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  const qvx::TrailerCheck check = qvx::CheckArchive(archive);
  if (!check.trailer) return 0;
  const qvx::RegistryReadResult registry = qvx::ReadRegistry(archive, *check.trailer);
  for (const qvx::TRegistryEntry& entry : registry.entries) {
    // Sizes come from the file: skip blocks that could not lie inside it.
    if (entry.Size() < 0 || entry.Size() > static_cast<std::int64_t>(size) * 1032) continue;
    qvx::TMemoryStream output;
    try {
      qvx::ReadDataBlock(archive, entry, output);
    } catch (const std::exception&) {
      // A damaged block is refused by an exception: that is the expected way.
    }
  }
  return 0;
}
