// Feeds arbitrary bytes to the archive reader: checking the trailer, reading the registry and
// reading every data block it describes must refuse or succeed, never crash, hang, over-read or
// allocate more than the input can justify.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "compress/Stream.h"
#include "engine/ArchiveFormat.h"
#include "engine/DataBlock.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvx::TMemoryStream archive;
  archive.data() = qvx::fuzz::WithMatchingChecksum(data, size);
  const qvx::TrailerCheck check = qvx::CheckArchive(archive);
  if (!check.trailer) return 0;
  const qvx::RegistryReadResult registry = qvx::ReadRegistry(archive, *check.trailer);
  for (const qvx::TRegistryEntry& entry : registry.entries) {
    qvx::TMemoryStream output;
    try {
      qvx::ReadDataBlock(archive, entry, output);
    } catch (const std::exception&) {
      // A damaged block is refused by an exception: that is the expected way.
      continue;
    }
    if (output.Size() != entry.Size()) qvx::fuzz::Fail("a block read gave other than Size bytes");
  }
  return 0;
}
