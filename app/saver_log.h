// The diagnostic run log: one line per milestone, flushed at once, so a crash
// leaves the trace up to the failing step. Does nothing unless enabled.
#pragma once

#include <fstream>
#include <string>

class SaverLog {
 public:
  // Copied from the application's log switch before Open.
  void SetEnabled(bool on) { enabled = on; }
  bool IsOpen() const { return openFlag; }

  // Replaces the file's content; shows a warning box when it cannot be created.
  void Open(const std::string& fileName);
  void Write(const std::string& message);
  void Close();

 private:
  std::ofstream stream;
  bool openFlag = false;
  bool enabled = false;
};
