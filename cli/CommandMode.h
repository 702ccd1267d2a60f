#pragma once
// Command mode: one command from the program's arguments, run on a terminal without any window.
// Standard output carries the messages window (and the listing as a table), standard error the
// engine's error events, progress on a terminal, and whatever ended the command.

#include <string>
#include <vector>

namespace qvx {

// Exit statuses of command mode.
inline constexpr int kExitSuccess = 0;  // the command ran and reported no error
inline constexpr int kExitErrors = 1;   // it ran, but errors were reported
inline constexpr int kExitFailed = 2;   // it failed: an abandoned operation, an I/O error...
inline constexpr int kExitRefused = 3;  // the command was refused

// Runs the command the words form (the program's arguments without its name) and returns the exit
// status.
int RunCommandMode(const std::vector<std::string>& words);

// Writes the usage text to standard output.
void PrintUsage();

}  // namespace qvx
