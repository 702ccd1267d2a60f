#pragma once
// Data blocks: an entry's contents in the data area, deflated when that makes them smaller and kept
// verbatim otherwise.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "compress/DeflatePiece.h"
#include "compress/Stream.h"
#include "compress/ZlibStreams.h"
#include "engine/ArchiveFormat.h"

namespace qvx {

// Tells how many bytes of a block's contents have been handled so far; it may raise to abandon the
// work.
using ByteProgress = std::function<void(std::int64_t done)>;

// Source files up to this size are deflated into memory as a whole before the choice between
// deflated and verbatim storage, and entries up to this size are inflated so; larger ones are
// deflated in pieces, and inflated in parts or in order. Small enough that the files held while
// several are prepared at once keep the memory of an operation bounded.
inline constexpr std::int64_t kInMemoryDeflateLimit = std::int64_t{4} << 20;

// How a large block is deflated: by how many threads at once (0: one per core) and cut where. The
// block is the same whatever the number of threads.
struct PieceWork {
  unsigned threads = 0;
  std::size_t pieceSize = kDeflatePieceSize;
};

// Appends `source` (its whole contents, from position 0) to the end of `archive` as the data block
// of `entry`: deflated at `level` when that makes it smaller than the source, the source itself
// otherwise. A source up to kInMemoryDeflateLimit bytes is deflated in memory as a whole; a larger
// one as pieces (WritePiecedDataBlock). Sets the entry's Size, PackedSize, Offset, Crc, Stored and
// Level; Name, Path and FileDate are untouched. Raises EArchiveError when the source or the archive
// would pass the 32-bit size limit. `progress`, when set, is told how many bytes of the source have
// been read so far. On any failure the archive is left as long as it was.
void WriteDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level,
                    TRegistryEntry& entry, const ByteProgress& progress = {},
                    const PieceWork& work = {});

// WriteDataBlock for a source of any size, cut into pieces that are read, checksummed and deflated
// by `work.threads` threads and appended to the archive as they come, in order, in bounded memory:
// the pieces form one zlib stream (DeflatePiece.h). The source is read once, unless its deflated
// form turns out not to be smaller: then the archive is cut back and the source copied verbatim.
void WritePiecedDataBlock(TStream& archive, TStream& source, TFileCompressionLevel level,
                          TRegistryEntry& entry, const ByteProgress& progress = {},
                          const PieceWork& work = {});

// The data block of `source` (its whole contents, from position 0, at most kInMemoryDeflateLimit
// bytes) held in memory: the deflated bytes when they are smaller than the source, the source
// itself otherwise. Sets the entry's Size, PackedSize, Crc, Stored and Level; needs nothing of the
// archive the block goes into, so blocks may be held side by side. `progress` as for
// WriteDataBlock.
std::vector<std::uint8_t> HoldDataBlock(TStream& source, TFileCompressionLevel level,
                                        TRegistryEntry& entry, const ByteProgress& progress = {});

// An entry's contents held in memory, with their CRC-32.
struct HeldContents {
  std::vector<std::uint8_t> bytes;
  std::uint32_t crc = 0;
};

// The entry's contents, read whole into memory from its block, when they are at most
// kInMemoryDeflateLimit bytes and the block is intact and gives exactly them; nothing otherwise
// (ReadDataBlock then tells what is wrong). Needs nothing but `archive`, so entries may be read
// side by side, each through a stream of its own.
std::optional<HeldContents> HoldBlockContents(TStream& archive, const TRegistryEntry& entry);

// Writes exactly the entry's Size bytes of contents to `output`, reading the block at its Offset,
// and returns their CRC-32. A deflated block that is not a zlib stream or ends before Size bytes
// raises EZlibError; a verbatim block that ends early raises EStreamError; a negative Size raises
// the same way.
// `progress`, when set, is told how many bytes have been written so far. A large deflated block
// made of pieces (as WritePiecedDataBlock writes it) is inflated by `threads` threads at once (0:
// one per core), in bounded memory; the bytes written are the same whatever the number.
std::uint32_t ReadDataBlock(TStream& archive, const TRegistryEntry& entry, TStream& output,
                            const ByteProgress& progress = {}, unsigned threads = 0);

}  // namespace qvx
