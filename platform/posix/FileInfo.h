#pragma once
// What the POSIX layer reports about a file from its stat data, shared by the single-file queries
// and the directory search.

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace qvx::platform::posix {

// FileAttribute bits of an entry called `name` (one component) with the given stat data.
std::uint32_t AttributesOf(std::string_view name, const struct stat& info);

// The last-write time as a TDateTime, cut to the even second.
double LastWriteTime(const struct stat& info);

}  // namespace qvx::platform::posix
