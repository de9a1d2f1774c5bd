/*
 * Grabs the screen through the desktop's Screenshot portal and picks the desktop services by kind
 * of session. Both grabs wait for PortalScreenshot and return a pfDevice picture; GrabScreen also
 * cuts it to the part asked for.
 */
#include "platform/portal/PortalDesktop.h"

#include "core/bitmap/Canvas.h"
#include "core/desktop/DesktopGeometry.h"
#include "core/desktop/PortalRules.h"
#include "core/desktop/Session.h"
#include "platform/portal/PortalScreenshot.h"

namespace quorv {

namespace {

// The picture in the pfDevice format of every grab.
TBitmap AsDeviceBitmap(const TBitmap& picture) {
  if (picture.PixelFormat() == TPixelFormat::pfDevice) return picture;
  TBitmap out = BlackGrabBitmap({0, 0, picture.Width(), picture.Height()});
  BitBlt(out, 0, 0, picture.Width(), picture.Height(), picture, 0, 0);
  return out;
}

}  // namespace

PortalDesktop::PortalDesktop(std::chrono::milliseconds timeout,
                             std::chrono::milliseconds answerTimeout)
    : timeout_(timeout), answerTimeout_(answerTimeout) {}

TBitmap PortalDesktop::GrabScreen(const TRect& r) {
  const TBitmap shot = PortalScreenshot(false, timeout_, answerTimeout_);
  const std::optional<TRect> part =
      ShotRectOf(r, WindowRect(DesktopWindow()), shot.Width(), shot.Height());
  if (!part) return AsDeviceBitmap(shot);
  // part is in the shot's own pixels, so the result takes its size from part rather than from r.
  TBitmap out = BlackGrabBitmap({0, 0, part->Width(), part->Height()});
  BitBlt(out, 0, 0, part->Width(), part->Height(), shot, part->left, part->top);
  return out;
}

TBitmap PortalDesktop::GrabChosen() {
  // Waits in PortalScreenshot's event loop while the user chooses; a refused or unanswered request
  // leaves here as a TGrabError.
  return AsDeviceBitmap(PortalScreenshot(true, timeout_, answerTimeout_));
}

std::unique_ptr<X11Desktop> SessionDesktop(std::chrono::milliseconds answerTimeout) {
  if (CurrentSessionKind() == TSessionKind::Wayland)
    return std::make_unique<PortalDesktop>(kPortalCallTimeout, answerTimeout);
  return std::make_unique<X11Desktop>();
}

}  // namespace quorv
