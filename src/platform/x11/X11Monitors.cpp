/*
 * Reads the monitor layout through RandR and derives from it and the window properties what part
 * of a monitor is free for windows. The server's RandR version picks the query, and the version is
 * asked for anew on each call. Nothing is cached, so a changed layout shows at the next call.
 */
#include <X11/extensions/Xrandr.h>

#include "platform/x11/X11Internal.h"

namespace quorv::x11 {
namespace {

// The RandR version the server speaks, as major * 100 + minor; 0 without RandR.
int RandrVersion(Display* dpy) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor)) return 0;
  // Version 1.5 becomes 105, so plain integer comparisons order the versions.
  return major * 100 + minor;
}

// A zero CRTC, a failed query and a CRTC without a mode all leave the default rectangle, which
// both callers test with IsRectEmpty.
TRect CrtcRect(Display* dpy, XRRScreenResources* res, RRCrtc crtc) {
  TRect r;
  if (crtc == 0) return r;
  if (XRRCrtcInfo* info = XRRGetCrtcInfo(dpy, res, crtc)) {
    if (info->mode != 0)
      r = {info->x, info->y, info->x + int(info->width), info->y + int(info->height)};
    XRRFreeCrtcInfo(info);
  }
  return r;
}

}  // namespace

std::vector<TMonitor> Monitors(Display* dpy, Window root) {
  std::vector<TMonitor> list;
  const int version = RandrVersion(dpy);
  if (version >= 105) {
    int count = 0;
    // True asks for active monitors only.
    if (XRRMonitorInfo* m = XRRGetMonitors(dpy, root, True, &count)) {
      for (int i = 0; i < count; ++i)
        list.push_back(
            {{m[i].x, m[i].y, m[i].x + m[i].width, m[i].y + m[i].height}, m[i].primary != 0});
      XRRFreeMonitors(m);
    }
    return list;
  }
  if (version < 103) return list;
  // The "Current" variant returns the configuration the server already holds, without the slow
  // probing of outputs.
  if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
    for (int i = 0; i < res->ncrtc; ++i) {
      const TRect r = CrtcRect(dpy, res, res->crtcs[i]);
      // Walking CRTCs instead of outputs lists outputs cloned from one CRTC once. No entry is
      // marked primary on this path.
      if (!IsRectEmpty(r)) list.push_back({r, false});
    }
    XRRFreeScreenResources(res);
  }
  return list;
}

std::optional<TRect> PrimaryOutputRect(Display* dpy, Window root) {
  if (RandrVersion(dpy) < 103) return std::nullopt;
  const RROutput primary = XRRGetOutputPrimary(dpy, root);
  if (primary == 0) return std::nullopt;
  TRect r;
  if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
    if (XRROutputInfo* output = XRRGetOutputInfo(dpy, res, primary)) {
      // An output that is switched off has CRTC 0, so the result is nullopt even though it is set
      // as primary.
      r = CrtcRect(dpy, res, output->crtc);
      XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(res);
  }
  if (IsRectEmpty(r)) return std::nullopt;
  return r;
}

TRect WorkAreaOn(const WindowTree& tree, const TRect& monitor) {
  const TRect screen = tree.RootRect();
  std::vector<TStrut> struts;
  for (unsigned long client : tree.Card32s(tree.root(), tree.atoms.clientList)) {
    std::vector<unsigned long> values = tree.Card32s(client, tree.atoms.strutPartial);
    // The older whole-edge strut counts only for a client without the partial one.
    if (values.empty()) values = tree.Card32s(client, tree.atoms.strut);
    if (const std::optional<TStrut> s = StrutFromValues(values, screen)) struts.push_back(*s);
  }
  if (!struts.empty()) return MonitorWorkArea(monitor, screen, struts);

  const std::vector<unsigned long> current = tree.Card32s(tree.root(), tree.atoms.currentDesktop);
  const std::vector<unsigned long> areas = tree.Card32s(tree.root(), tree.atoms.workArea);
  // Each desktop has four values: desktop 2 starts at index 8 and needs at least 12 values, else
  // the whole monitor is returned.
  const size_t i = current.empty() ? 0 : current[0] * 4;
  if (areas.size() < i + 4) return monitor;
  const int x = int(areas[i]), y = int(areas[i + 1]);
  // The property holds x, y, width and height, turned into edges here before clipping to the
  // monitor.
  const TRect area = IntersectRect({x, y, x + int(areas[i + 2]), y + int(areas[i + 3])}, monitor);
  return IsRectEmpty(area) ? monitor : area;
}

}  // namespace quorv::x11
