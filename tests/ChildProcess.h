#pragma once
// The real executable run as a child process, for tests that kill it, run several at once or give
// it a full disk: started in a directory, its output collected in files, waited for with a limit.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qvx::test {

// How a child ended and what it printed. `status` is its exit status, or 128 + the signal that
// ended it.
struct ProgramResult {
  int status = 0;
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // Starts `program` with `arguments` in the native directory `directory`.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& directory);
  // Kills the child if it still runs, and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Kill(int signal);
  // Waits until the child ends or `limit` has passed; nothing when it still runs.
  std::optional<ProgramResult> Wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  std::FILE* out_;
  std::FILE* err_;
  std::optional<ProgramResult> result_;
};

// The product's executable.
std::string Executable();

// Runs the executable to its end, or fails the test and kills it after `limit`.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                         std::chrono::milliseconds limit = std::chrono::seconds(120));

}  // namespace qvx::test
