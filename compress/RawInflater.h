#pragma once
// A zlib inflate state for raw deflate data (no zlib framing), ended when it goes.

#include <zlib.h>

#include "compress/ZlibStreams.h"

namespace qvx {

class RawInflater {
 public:
  RawInflater() {
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw EDecompressionError(kZlibErrorText);
  }
  ~RawInflater() { inflateEnd(&stream); }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  z_stream stream{};
};

// Set in inflate's data_type at a block boundary, and when the block just ended was the last one;
// its low three bits then count the bits left unread in the last byte taken.
inline constexpr int kInflateAtBoundary = 128;
inline constexpr int kInflateLastBlock = 64;

}  // namespace qvx
