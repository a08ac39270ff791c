/*
 * Plays the mixer through four buffers that circulate between the device and a feeder thread. Open
 * starts that thread, Feed mixes into each buffer the device has marked done and queues it again,
 * and Close stops the thread before it takes the buffers back. A null device means closed, and the
 * event wakes the feeder when a buffer returns.
 */
#include "platform/audio/waveout_output.h"

namespace platform::audio {

bool WaveOutOutput::Open(Mixer* target, int rate, std::string* error) {
  Close();
  mixer = target;
  bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (bufferDone == nullptr) {
    *error = "no event for the wave-out device";
    return false;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(bufferDone), 0,
                                      CALLBACK_EVENT);
  if (opened != MMSYSERR_NOERROR) {
    device = nullptr;
    CloseHandle(bufferDone);
    bufferDone = nullptr;
    *error = "no wave-out device (error " + std::to_string(opened) + ")";
    return false;
  }
  // Paused until Start: the queued buffers wait in the device.
  waveOutPause(device);
  for (int i = 0; i < kBuffers; ++i) {
    headers[i] = WAVEHDR{};
    headers[i].lpData = reinterpret_cast<LPSTR>(samples[i]);
    headers[i].dwBufferLength = sizeof samples[i];
    waveOutPrepareHeader(device, &headers[i], sizeof headers[i]);
    // Feed's first pass thus fills and queues all four, so the mixer can run before Start.
    headers[i].dwFlags |= WHDR_DONE;  // free to fill
  }
  running = true;
  feeder = std::thread([this] { Feed(); });
  return true;
}

// Refills every buffer the device has finished with, then waits for the next one.
void WaveOutOutput::Feed() {
  while (running) {
    for (WAVEHDR& header : headers) {
      if (!(header.dwFlags & WHDR_DONE)) continue;
      header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
      mixer->Mix(reinterpret_cast<std::int16_t*>(header.lpData), kFrames);
      waveOutWrite(device, &header, sizeof header);
    }
    // One signal may stand for several buffers, hence the scan of all headers; the timeout also
    // rechecks running.
    WaitForSingleObject(bufferDone, 100);
  }
}

void WaveOutOutput::Close() {
  if (device == nullptr) return;
  running = false;
  SetEvent(bufferDone);
  if (feeder.joinable()) feeder.join();
  // With the feeder joined nothing is queued again, and the reset returns the pending buffers,
  // which cannot be unprepared while queued.
  waveOutReset(device);
  for (WAVEHDR& header : headers) waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
  device = nullptr;
  CloseHandle(bufferDone);
  bufferDone = nullptr;
}

void WaveOutOutput::Start() {
  if (device != nullptr) waveOutRestart(device);
}

void WaveOutOutput::Stop() {
  if (device != nullptr) waveOutPause(device);
}

}  // namespace platform::audio
