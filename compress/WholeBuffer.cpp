#include "compress/WholeBuffer.h"

#include <libdeflate.h>

#include <array>
#include <memory>
#include <new>

namespace qvx {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

// The deflate strength of each level, on the same scale as zlib's levels.
int Strength(TFileCompressionLevel level) {
  switch (level) {
    case fcFastest:
      return 1;
    case fcMaximum:
      return 9;
    case fcDefault:
    case fcNone:
      break;
  }
  return 6;
}

// One compressor per level and thread, made on first use and kept: making one costs more than
// deflating a small file.
libdeflate_compressor& CompressorFor(TFileCompressionLevel level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, 4> compressors;
  auto& slot = compressors[static_cast<std::size_t>(level) % compressors.size()];
  if (!slot) {
    slot.reset(libdeflate_alloc_compressor(Strength(level)));
    if (!slot) throw std::bad_alloc();
  }
  return *slot;
}

libdeflate_decompressor& Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor;
  if (!decompressor) {
    decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
  }
  return *decompressor;
}

}  // namespace

std::optional<std::size_t> DeflateWhole(std::span<const std::uint8_t> input,
                                        TFileCompressionLevel level,
                                        std::span<std::uint8_t> output) {
  if (level == fcNone || output.empty()) return std::nullopt;
  const std::size_t length = libdeflate_zlib_compress(&CompressorFor(level), input.data(),
                                                      input.size(), output.data(), output.size());
  if (length == 0) return std::nullopt;
  return length;
}

bool InflateWhole(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  std::size_t produced = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(&Decompressor(), input.data(), input.size(), output.data(),
                                    output.size(), nullptr, &produced);
  return result == LIBDEFLATE_SUCCESS && produced == output.size();
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
  return libdeflate_crc32(crc, data, size);
}

}  // namespace qvx
