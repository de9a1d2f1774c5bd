/*
 * Watches the X events Qt receives and keeps what Qt's own events do not pass on: the pointer
 * position in whole native pixels, and button presses on the root. A single native event filter,
 * created by the first successful WatchNativePointer, fills a ring of recent positions and two
 * press flags. NativePointerPosition later looks up the ring by window, time and approximate
 * place, while TakeButtonPresses reads and clears the flags. Before the filter exists, both report
 * nothing.
 */
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/x11/NativePointer.h"
#include "platform/x11/X11Internal.h"

namespace quorv {
namespace {

struct Recorded {
  uint32_t window = 0;
  uint32_t time = 0;
  int x = 0, y = 0;
};

// The start of an XInput 2 device event as it comes over the wire (positions
// in 16.16 fixed point).
struct XI2DeviceEvent {
  // Field order and sizes must match the wire. full_sequence stands for the word xcb inserts after
  // byte 32, which puts root_x at offset 36.
  uint8_t response_type, extension;
  uint16_t sequence;
  uint32_t length;
  uint16_t event_type, deviceid;
  uint32_t time, detail, root, event, child, full_sequence;
  int32_t root_x, root_y, event_x, event_y;
};

constexpr uint16_t kXIButtonPress = 4, kXIButtonRelease = 5, kXIMotion = 6;
constexpr uint16_t kXIRawButtonPress = 15;

class PointerRecorder final : public QAbstractNativeEventFilter {
 public:
  explicit PointerRecorder(int xinputOpcode) : xinputOpcode_(xinputOpcode) {}

  // Returning false in every case lets Qt go on to handle the event as usual.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client with SendEvent; it is masked off so
    // that those match too.
    switch (ev->response_type & 0x7F) {
      case XCB_BUTTON_PRESS:
      case XCB_BUTTON_RELEASE:
      case XCB_MOTION_NOTIFY: {
        // Press, release and motion events share this layout.
        const auto* e = static_cast<const xcb_button_press_event_t*>(message);
        Add({e->event, e->time, e->event_x, e->event_y});
        break;
      }
      case XCB_GE_GENERIC: {
        // xcb keeps the event's extra length after its first 32 bytes and its full
        // sequence number; a raw event may end before the device event's fields do.
        const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
        // length counts 4-byte units: a value of 4 gives 36 + 16 = 52 bytes, just the size of
        // XI2DeviceEvent. For shorter events the fields beyond the copy stay zero.
        const size_t size = sizeof(xcb_ge_generic_event_t) + size_t(ge->length) * 4;
        XI2DeviceEvent e{};
        std::memcpy(&e, message, std::min(size, sizeof e));
        if (e.extension == xinputOpcode_ && e.event_type == kXIRawButtonPress) {
          // A raw event is as long as the start of a device event only in part:
          // its button (detail) lies within that part.
          leftPressed |= e.detail == 1;
          rightPressed |= e.detail == 3;
          break;
        }
        if (e.extension != xinputOpcode_ ||
            (e.event_type != kXIButtonPress && e.event_type != kXIButtonRelease &&
             e.event_type != kXIMotion))
          break;
        // Floor keeps positions left of or above the window in the right pixel: -32768 is -0.5 and
        // gives -1, where truncation would give 0.
        Add({e.event, e.time, int(std::floor(e.event_x / 65536.0)),
             int(std::floor(e.event_y / 65536.0))});
        break;
      }
      default:
        break;
    }
    return false;
  }

  // Set by the filter and kept until TakeButtonPresses clears them, so several presses between two
  // calls count as one.
  bool leftPressed = false, rightPressed = false;
  int Opcode() const { return xinputOpcode_; }

  // Window and time must match exactly, the position only within one unit after dividing by scale.
  // At scale 1.5 a recorded x of 101 is 67.3 and matches 67; the unscaled 101 is returned.
  std::optional<QPoint> Find(uint64_t window, unsigned long time, QPointF inWindow,
                             double scale) const {
    for (size_t i = 0; i < recent_.size(); ++i) {
      // Goes from the newest entry backwards: with next_ at 0, the first slot looked at is 63.
      const Recorded& r = recent_[(next_ + recent_.size() - 1 - i) % recent_.size()];
      if (r.window != window || r.time != uint32_t(time)) continue;
      if (std::abs(r.x / scale - inWindow.x()) <= 1 && std::abs(r.y / scale - inWindow.y()) <= 1)
        return QPoint(r.x, r.y);
    }
    return std::nullopt;
  }

 private:
  // Once all 64 slots are used, the oldest entry is overwritten.
  void Add(const Recorded& r) {
    recent_[next_] = r;
    next_ = (next_ + 1) % recent_.size();
  }

  // -1 without XInput; it equals no event's 8-bit extension code, so only core events are recorded
  // then.
  int xinputOpcode_;
  std::array<Recorded, 64> recent_{};
  size_t next_ = 0;
};

PointerRecorder* gRecorder = nullptr;

}  // namespace

void WatchNativePointer() {
  // Without an application nothing is stored, so a later call can still succeed.
  if (gRecorder || !qGuiApp) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) return;
  int opcode = -1, event = 0, error = 0;
  if (!XQueryExtension(x11->display(), "XInputExtension", &opcode, &event, &error)) opcode = -1;
  // Kept for the rest of the program.
  gRecorder = new PointerRecorder(opcode);
  QCoreApplication::instance()->installNativeEventFilter(gRecorder);
}

namespace x11 {

// Only success is remembered; after a failure the next call tries again. dpy must be the
// connection Qt reads, since the events arrive there and the filter sees no other.
bool WatchButtonPresses(Display* dpy, Window root) {
  static bool selected = false;
  if (selected) return true;
  WatchNativePointer();
  if (!gRecorder || gRecorder->Opcode() < 0) return false;
  // The call takes the version wanted and overwrites it with the one the server supports.
  int major = 2, minor = 2;
  if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
    return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  // Selecting master devices only avoids a second report of the same press from the physical
  // device behind the master.
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(dpy, root, &mask, 1);
  // No reply is awaited, so without the flush the request could linger in Xlib's buffer.
  XFlush(dpy);
  selected = true;
  return true;
}

std::pair<bool, bool> TakeButtonPresses() {
  if (!gRecorder) return {false, false};
  const std::pair<bool, bool> presses{gRecorder->leftPressed, gRecorder->rightPressed};
  gRecorder->leftPressed = gRecorder->rightPressed = false;
  return presses;
}

}  // namespace x11

std::optional<QPoint> NativePointerPosition(uint64_t window, unsigned long time, QPointF inWindow,
                                            double scale) {
  if (!gRecorder) return std::nullopt;
  return gRecorder->Find(window, time, inWindow, scale);
}

}  // namespace quorv
