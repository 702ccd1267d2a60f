#pragma once
// Data blocks: an entry's contents in the data area, deflated when that makes them smaller and kept
// verbatim otherwise.

#include <cstdint>
#include <functional>
#include <vector>

#include "compress/Stream.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveFormat.h"

namespace qvx {

// Tells how many bytes of a block's contents have been handled so far; it may raise to abandon the
// work.
using ByteProgress = std::function<void(std::int64_t done)>;

// Source files up to this size are deflated into memory before the choice between deflated and
// verbatim storage; larger ones go through a temporary file.
inline constexpr std::int64_t kInMemoryDeflateLimit = 20971520;

// Appends `source` (its whole contents, from position 0) to the end of `archive` as the data block
// of `entry`: deflates it at `level` into `holder` (empty, owned by the caller), then appends the
// deflated bytes when they are smaller than the source and the source itself otherwise. Sets the
// entry's Size, PackedSize, Offset, Crc, Stored and Level; Name, Path and FileDate are untouched.
// Raises EArchiveError when the source or the archive would pass the 32-bit size limit.
// `progress`, when set, is told how many bytes of the source have been read so far.
void WriteDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level, TStream& holder,
                    TRegistryEntry& entry, const ByteProgress& progress = {});

// The data block of `source` (its whole contents, from position 0, at most kInMemoryDeflateLimit
// bytes) held in memory: the deflated bytes when they are smaller than the source, the source
// itself otherwise. Sets the entry's Size, PackedSize, Crc, Stored and Level; needs nothing of the
// archive the block goes into, so blocks may be held side by side. `progress` as for
// WriteDataBlock.
std::vector<std::uint8_t> HoldDataBlock(TStream& source, TFileCompressionLevel level,
                                        TRegistryEntry& entry, const ByteProgress& progress = {});

// Writes exactly the entry's Size bytes of contents to `output`, reading the block at its Offset,
// and returns their CRC-32. A deflated block that is not a zlib stream or ends before Size bytes
// raises EZlibError; a verbatim block that ends early raises EStreamError; a negative Size raises
// the same way.
// `progress`, when set, is told how many bytes have been written so far.
std::uint32_t ReadDataBlock(TStream& archive, const TRegistryEntry& entry, TStream& output,
                            const ByteProgress& progress = {});

}  // namespace qvx
