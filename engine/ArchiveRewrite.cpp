#include "engine/ArchiveRewrite.h"

namespace qvx {

ArchiveRewrite::ArchiveRewrite(const std::string& archiveName)
    : writer_(archiveName), stream_(writer_.file()) {}

void ArchiveRewrite::CopyFrom(TStream& source, std::int64_t count) {
  // TStream::CopyFrom reads a count of 0 as "the whole source".
  if (count > 0) stream_.CopyFrom(source, count);
}

void ArchiveRewrite::Commit(const std::vector<TRegistryEntry>& entries,
                            TFileCompressionLevel level) {
  WriteRegistry(stream_, entries, level);
  writer_.Commit();
}

}  // namespace qvx
