#include "app/saver_log.h"

#include "app/saver_message.h"

namespace {

// Lines end in carriage return + line feed on every platform, as a text-mode
// file on Windows has them.
constexpr char kLineBreak[] = "\r\n";

}  // namespace

void SaverLog::Open(const std::string& fileName) {
  if (!enabled) return;
  openFlag = false;
  if (stream.is_open()) stream.close();
  stream.clear();
  stream.open(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!stream.is_open()) {
    SaverMessageBox(nullptr, "Cant create log  file", "Warning", MB_OK);
    return;
  }
  openFlag = true;
  Write("Log started");
  Write("");
}

void SaverLog::Write(const std::string& message) {
  if (!enabled || !openFlag) return;
  stream << message << kLineBreak;
  stream.flush();
}

void SaverLog::Close() {
  if (!enabled || !openFlag) return;
  Write("");
  Write("Log finished");
  stream.close();
  openFlag = false;
}
