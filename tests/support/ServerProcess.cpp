/*
 * Starts child processes for tests, reads what they print and stops them. Spawn builds the
 * argument and environment arrays, then forks and execs, optionally sending the child's stdout
 * into a given descriptor. ServerProcess runs a Python server on port 0 and takes the port from
 * the first line it prints. StopChild ends a child with SIGTERM, then SIGKILL if it has not exited
 * after about five seconds. ChildProcess and RunCommand use Spawn for other programs.
 */
#include "tests/support/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace test_support {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd,
            const std::vector<std::string>& environment = {}) {
  std::vector<char*> args;
  // exec takes char* arrays; the strings stay alive until after the fork, and the child gets its
  // own copy.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Built before the fork: the child only duplicates a descriptor and executes.
  std::vector<char*> variables;
  const auto overridden = [&](std::string_view entry) {
    // The name keeps its '=', so an added "PATH=..." replaces PATH but not PATHX.
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    return std::any_of(environment.begin(), environment.end(),
                       [&](const std::string& added) { return added.rfind(name, 0) == 0; });
  };
  for (char** entry = environ; *entry; ++entry) {
    if (!overridden(*entry)) variables.push_back(*entry);
  }
  // Added entries go last and replace the inherited entries with the same name.
  for (const auto& entry : environment) variables.push_back(const_cast<char*>(entry.c_str()));
  variables.push_back(nullptr);
  const pid_t pid = fork();
  // In the child: if exec fails, _exit(127) ends it without running the parent's destructors or
  // atexit handlers.
  if (pid == 0) {
    if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
    // execvpe looks up args[0] on PATH and uses the given environment instead of environ.
    execvpe(args[0], args.data(), variables.data());
    _exit(127);
  }
  return pid;
}

// The first line the child prints, waiting at most timeoutMs.
std::string FirstLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // The loop stops at the deadline, on a poll timeout or error, and on end of file, so a silent
    // child costs at most timeoutMs.
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  // Anything after the first newline is dropped; with no newline, everything read is returned.
  return line.substr(0, line.find('\n'));
}

void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // 100 checks 50 ms apart give the child about five seconds to exit on SIGTERM.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& args) {
  int pipeFds[2];
  // If pipe fails, pid_ stays -1 and port_ 0, so Port() reports failure and the destructor does
  // nothing.
  if (pipe(pipeFds) != 0) return;
  std::vector<std::string> argv{"python3", script, "--port", "0", "--max-seconds", "300"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = Spawn(argv, pipeFds[1]);
  // The parent closes its write end so that read sees end of file once the child closes its
  // stdout.
  close(pipeFds[1]);
  const std::string line = FirstLine(pipeFds[0], 30000);
  close(pipeFds[0]);  // the server prints nothing else unless asked to
  // "PORT 8123" gives 8123; any other first line leaves port_ at 0.
  if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
}

ServerProcess::~ServerProcess() {
  StopChild(pid_);
}

std::string ServerProcess::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment)
    : pid_(Spawn(argv, -1, environment)) {}

void ChildProcess::Stop() {
  StopChild(pid_);
  // With -1, later Stop calls and the destructor return at once.
  pid_ = -1;
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool RunCommand(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, -1);
  if (pid <= 0) return false;
  int status = 0;
  // A child ended by a signal, or one exiting with any nonzero code, gives false.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
