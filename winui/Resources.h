#pragma once
// Identifiers of the program's resources (qvx32w.rc), shared by the resource script and the code.

#define QVX_PROGRAM_ICON 1
