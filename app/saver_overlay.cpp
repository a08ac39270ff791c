// The framework's side of the overlays: the loading picture at the end of
// device creation, the glyphs, and the read-outs of each frame.
#include <ctime>

#include "app/saver_app.h"

void CSaverApp::ShowLoadingScreen(IDirect3DDevice8* target) {
  ShowLoadingPicture(target, settings.archiveKeys.interfaceArchive.c_str(), &overlayQuadId, &presentedFrameParity,
                     log);
}

void CSaverApp::LoadGlyphTextures(IDirect3DDevice8*) {
  ::LoadGlyphTextures(settings.archiveKeys.interfaceArchive.c_str(), glyphTextures, log);
}

void CSaverApp::DrawOverlay(IDirect3DDevice8* target) {
  char time[9];
  ClockText(time);
  const D3DCOLOR colour = 0xFF000000u + glyphColour[0] * 65536u + glyphColour[1] * 256u + glyphColour[2];
  const OverlayFrame frame{glyphTextures,        overlayQuadId,   overlayLayout,         colour,
                           settings.showTime != 0, settings.digClock24H != 0, settings.showFPS != 0, time,
                           framesPerSecond};
  ::DrawOverlay(target, frame);
}

void CSaverApp::ClockText(char text[9]) const {
  if (runOptions.clockStart) {
    const long long seconds = (*runOptions.clockStart + static_cast<long long>(clockStepped)) % 86400;
    const int fields[3] = {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                           static_cast<int>(seconds % 60)};
    for (int i = 0; i < 3; ++i) {
      text[i * 3] = static_cast<char>('0' + fields[i] / 10);
      text[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
      text[i * 3 + 2] = i < 2 ? ':' : '\0';
    }
    return;
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr || std::strftime(text, 9, "%H:%M:%S", local) != 8) {
    // No local time to be had: midnight rather than an unreadable text.
    for (int i = 0; i < 9; ++i) text[i] = "00:00:00"[i];
  }
}
