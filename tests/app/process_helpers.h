// Runs the real executable and the X tools from tests through the shell
// (std::system), with output and exit status collected in files.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include "tests/support/temp_dir.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Single-quotes a word for the shell.
inline std::string Quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int status = -1;
  std::string output;  // standard output and error together
};

// A folder for one test's files: its registry lives in <dir>/config.
class Sandbox {
 public:
  explicit Sandbox(const std::string& name) : dir(velmora::test::FreshTestDir("e2e-" + name)) {
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  }

  const fs::path& Dir() const { return dir; }

  // Environment for the saver: its own registry and runtime folder (where it
  // announces its windows), and no display unless one is given.
  std::string Env(const std::string& display = "") const {
    const std::string common = " HOME=" + Quote(dir.string()) + " XDG_CONFIG_HOME=" + Quote((dir / "config").string()) +
                               " XDG_RUNTIME_DIR=" + Quote((dir / "run").string()) + " SDL_AUDIODRIVER=dummy";
    if (display.empty()) return "env -u WAYLAND_DISPLAY -u DISPLAY" + common + " SDL_VIDEODRIVER=offscreen";
    return "env -u WAYLAND_DISPLAY" + common + " DISPLAY=" + display + " SDL_VIDEODRIVER=x11";
  }

  Result Run(const std::string& script) {
    const fs::path out = dir / "last.out";
    const fs::path rc = dir / "last.rc";
    const std::string command = "(" + script + ") >" + Quote(out.string()) + " 2>&1; echo $? >" + Quote(rc.string());
    Result result;
    if (std::system(command.c_str()) != 0) return result;
    result.status = std::atoi(ReadText(rc).c_str());
    result.output = ReadText(out);
    return result;
  }

  // Starts a command in the background; returns its process id (0 on failure).
  long Start(const std::string& script, const std::string& logName) {
    const fs::path pid = dir / (logName + ".pid");
    const std::string command = "(exec " + script + ") >" + Quote((dir / (logName + ".log")).string()) +
                                " 2>&1 & echo $! >" + Quote(pid.string());
    if (std::system(command.c_str()) != 0) return 0;
    return std::atol(ReadText(pid).c_str());
  }

  std::string Log(const std::string& logName) const { return ReadText(dir / (logName + ".log")); }

  bool Alive(long pid) {
    return Run("kill -0 " + std::to_string(pid) + " && ! grep -q '^State:.*Z' /proc/" + std::to_string(pid) +
               "/status")
               .status == 0;
  }

  // Polls until the condition holds; false when the limit passed first.
  template <typename Condition>
  static bool WaitFor(Condition condition, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 50) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

  void Stop(long pid) {
    if (pid > 0) Run("kill " + std::to_string(pid) + " 2>/dev/null; sleep 0.1; kill -9 " + std::to_string(pid) +
                     " 2>/dev/null; true");
  }

 private:
  fs::path dir;
};

}  // namespace e2e
