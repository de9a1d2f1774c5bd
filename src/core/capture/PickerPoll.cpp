#include "core/capture/PickerPoll.h"

namespace quorv {

std::array<TRect, 4> FrameStrips(const TRect& r) {
  return {{{r.left - 1, r.top, r.left + 1, r.bottom},
           {r.right - 1, r.top, r.right + 1, r.bottom},
           {r.left, r.top - 1, r.right, r.top + 1},
           {r.left, r.bottom - 1, r.right, r.bottom + 1}}};
}

void TPickerPoll::Reset() {
  PrvWnd = 0;
  WndHdl = 0;
  Inv = false;
  // The click that started picking (on a menu or a button) is no pick.
  desktop_.ForgetButtonPresses();
}

void TPickerPoll::InvertFrame(const TRect& r) { desktop_.InvertRects(FrameStrips(r)); }

void TPickerPoll::EraseFrame(const TRect& r) {
  if (!Inv) return;
  InvertFrame(r);
  Inv = false;
}

void TPickerPoll::Timer1Timer() {
  const TPoint pos = desktop_.CursorPos();
  const DesktopServices::Buttons buttons = desktop_.ButtonState();
  if (const WindowId w = desktop_.WindowFromPoint(pos)) Track(w);
  if (buttons.right) {
    Cancel();
  } else if (buttons.left) {
    host_.StopTimer();
    CapDone();
    host_.ClosePicker();
  }
}

// Raises the window under the cursor and toggles its frame.
void TPickerPoll::Track(WindowId w) {
  if (w != PrvWnd) {
    EraseFrame(PrvRt);
    desktop_.SetTopmost(PrvWnd, false);
  }
  desktop_.BringToFront(w);
  desktop_.SetTopmost(w, true);
  Rt = desktop_.WindowRect(w);
  // A window that moved while its frame was shown: take the frame away where it
  // was drawn, so that none stays behind, and draw it anew at the new place.
  if (Rt != PrvRt) EraseFrame(PrvRt);
  PrvRt = Rt;
  PrvWnd = w;
  WndHdl = w;
  InvertFrame(Rt);
  Inv = !Inv;
}

void TPickerPoll::Cancel() {
  EraseFrame(Rt);
  WndHdl = 0;
  desktop_.SetTopmost(PrvWnd, false);
  host_.ClosePicker();
}

void TPickerPoll::CapDone() {
  EraseFrame(PrvRt);
  host_.ProcessMessages();
  // A capture that fails still ends picking (the hook must not keep the pointer)
  // before its error goes on to the caller.
  try {
    host_.CaptureWindow(WndHdl);
  } catch (...) {
    EndPicking();
    throw;
  }
  EndPicking();
}

void TPickerPoll::EndPicking() {
  desktop_.SetTopmost(PrvWnd, false);
  CleanUp();
  host_.ClosePicker();
}

void TPickerPoll::CleanUp() {
  host_.StopTimer();
  host_.ReleaseHook();
  host_.RestoreCursor();
  host_.ActivateApplication();
}

}  // namespace quorv
