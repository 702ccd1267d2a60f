/*
 * Starts the executable with posix_spawn in a chosen directory, with its standard output and error
 * redirected into two unnamed temporary files, then polls for its end. Wait fills result_ once,
 * reading both files. After that, Wait returns that copy and Kill does nothing, so no signal can
 * reach a reused process id. The destructor kills and reaps a child nobody waited for. RunProgram
 * puts together the start, the limited wait and the forced end.
 */
#include "tests/ChildProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "tests/TestSupport.h"

extern char** environ;

namespace qvx::test {

std::string Executable() {
  return QVX_EXECUTABLE;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory)
    : out_(std::tmpfile()), err_(std::tmpfile()) {
  // Both streams must exist before the spawn, since the child takes their descriptors as its
  // standard output and error.
  if (out_ == nullptr || err_ == nullptr) throw std::runtime_error("no file for the output");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_adddup2(&actions, fileno(out_), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(err_), STDERR_FILENO);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers point into words, which lives past the posix_spawn call below; argv must end
  // with a null entry.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // posix_spawn reports failure by its return value, not through errno.
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fclose(out_);
    std::fclose(err_);
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  if (!result_) {
    Kill(SIGKILL);
    Wait(std::chrono::hours(1));
  }
  std::fclose(out_);
  std::fclose(err_);
}

void ChildProcess::Kill(int signal) {
  if (!result_) kill(pid_, signal);
}

std::optional<ProgramResult> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (result_) return result_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ProgramResult result;
      // For example, a child ended by SIGKILL (9) gives 137.
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      result.out = ReadStream(out_);
      result.err = ReadStream(err_);
      result_ = result;
      return result_;
    }
    // An interrupted waitpid is simply polled again on the next pass.
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                         std::chrono::milliseconds limit) {
  ChildProcess child(Executable(), arguments, directory);
  if (const std::optional<ProgramResult> result = child.Wait(limit)) return *result;
  ADD_FAILURE() << "still running after " << limit.count() << " ms: " << arguments.front();
  child.Kill(SIGKILL);
  return *child.Wait(std::chrono::hours(1));
}

}  // namespace qvx::test
