#pragma once
// What the Windows layer reports about a file from its attribute data, shared by the single-file
// queries and the directory search.

#include <cstdint>

#include "platform/win32/WindowsApi.h"

namespace qvx::platform::win32 {

// The FileAttribute bits among the system's attribute bits.
std::uint32_t AttributesOf(DWORD systemAttributes);

// A last-write time as a TDateTime in local time, cut to the even second below through the DOS
// date and time.
double LastWriteTime(const FILETIME& lastWrite);

}  // namespace qvx::platform::win32
