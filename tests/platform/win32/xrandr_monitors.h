// Divides a test X server's screen into two monitors side by side with RandR, so that the
// server reports two heads (through Xinerama as well) on one screen, as a desktop spread
// over two monitors does.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace win32_test {

// The left half takes the screen's only output, so the server stops listing the whole
// screen as a monitor of its own. Needs a server started with -noreset: the monitors go
// when the server resets.
inline bool DivideIntoTwoMonitors(const std::string& name, int width, int height) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  Window root = DefaultRootWindow(d);
  XRRScreenResources* resources = XRRGetScreenResources(d, root);
  const bool ok = resources && resources->noutput >= 1;
  for (int i = 0; ok && i < 2; ++i) {
    XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
    m->name = XInternAtom(d, i == 0 ? "VELMORA-LEFT" : "VELMORA-RIGHT", False);
    m->x = width / 2 * i;
    m->y = 0;
    m->width = width / 2;
    m->height = height;
    m->mwidth = width / 8;
    m->mheight = height / 4;
    if (i == 0) m->outputs[0] = resources->outputs[0];
    XRRSetMonitor(d, root, m);
    XRRFreeMonitors(m);
  }
  if (resources) XRRFreeScreenResources(resources);
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

}  // namespace win32_test
