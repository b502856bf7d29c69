// Runs a program as a real child process and collects its exit code, stdout
// and stderr: for tests of exit codes, messages and what a process leaves
// on disk.
//
//   ChildRun r = runChild({exe, "--headless", "--frames", "1"});
//   EXPECT_EQ(r.code, 0);
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ih::testing {

struct ChildOptions {
  // Variables to set (a value) or remove (std::nullopt) for the child.
  std::map<std::string, std::optional<std::string>> env;
  // Run as this user and group (only possible as root): lets a root test
  // see what an ordinary player sees in a folder they may not write.
  int uid = -1;
  std::string stdinFile = "/dev/null";
  double timeoutSeconds = 120;
};

struct ChildRun {
  int code = -1;    // exit code, or -1 when it died of a signal
  int signal = 0;   // the signal that ended it
  bool timedOut = false;
  std::string out, err;
  // The lines of stderr.
  std::vector<std::string> errLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

class Child {
 public:
  Child(const std::vector<std::string>& argv, const ChildOptions& o = {}) : options_(o) {
    char outName[] = "/tmp/ih_child_out_XXXXXX", errName[] = "/tmp/ih_child_err_XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    outPath_ = outName;
    errPath_ = errName;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      int in = ::open(o.stdinFile.c_str(), O_RDONLY);
      if (in >= 0) dup2(in, STDIN_FILENO);
      for (auto& [name, value] : o.env) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
      if (o.uid >= 0 && (setgid(static_cast<gid_t>(o.uid)) != 0 || setuid(static_cast<uid_t>(o.uid)) != 0)) _exit(126);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    ::close(outFd);
    ::close(errFd);
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int pid() const { return pid_; }
  void signal(int sig) { kill(pid_, sig); }

  ChildRun wait() {
    ChildRun r;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.timeoutSeconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        r.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done_ = true;
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = slurp(outPath_);
    r.err = slurp(errPath_);
    return r;
  }

 private:
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  ChildOptions options_;
  std::string outPath_, errPath_;
  int pid_ = -1;
  bool done_ = false;
};

inline ChildRun runChild(const std::vector<std::string>& argv, const ChildOptions& o = {}) {
  Child c(argv, o);
  return c.wait();
}

}  // namespace ih::testing
