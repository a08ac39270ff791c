// Helpers for tests that need a second process or a private X server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace win32_test {

// A child process with a pipe to its standard input and one from its standard output.
class ChildProcess {
 public:
  // Runs argv[0] with the extra environment entries ("NAME=value"; "NAME=" removes NAME).
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    int in[2], out[2];
    // Close-on-exec, so a later child does not hold this one's pipes open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      for (const auto& e : env) {
        size_t eq = e.find('=');
        if (eq + 1 == e.size())
          unsetenv(e.substr(0, eq).c_str());
        else
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = fdopen(out[0], "r");
    return true;
  }
  std::string ReadLine() {
    char buf[256];
    if (!stdout_ || !std::fgets(buf, sizeof buf, stdout_)) return {};
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // Closing its standard input tells a helper to finish; returns its exit status.
  int Finish() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    return Wait();
  }
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Wait();
  }
  ~ChildProcess() {
    if (pid_ > 0) Kill();
    if (stdout_) std::fclose(stdout_);
    if (stdin_ >= 0) close(stdin_);
  }

 private:
  int Wait() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid_ = -1;
  int stdin_ = -1;
  FILE* stdout_ = nullptr;
};

// A private X server; Start returns its display, or nothing when Xvfb is not installed.
// -noreset: the server would otherwise restart, refusing connections for a moment, each
// time its last client leaves.
class Xvfb {
 public:
  // Servers that scan for a free display number side by side (parallel tests) can end up
  // sharing one; each test asks for a number of its own instead, spread by process id, and
  // moves on when that one is taken or the server does not answer.
  // `screen` is the size and depth of its one screen, "WxHxD".
  std::string Start(bool (*answers)(const std::string& display), const std::string& screen = "640x480x24") {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return {};
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string display = StartOnce(200 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 700, screen);
      if (!display.empty() && answers(display)) return display;
      Stop();
    }
    return {};
  }
  ~Xvfb() { Stop(); }

 private:
  std::string StartOnce(int number, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]), display = ":" + std::to_string(number);
      execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string ready;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') ready += c;
    close(fds[0]);
    return ready == std::to_string(number) ? ":" + ready : std::string();
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
};

}  // namespace win32_test
