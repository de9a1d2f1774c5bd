// The window picker's logic: one poll of the pointer every 100 ms while picking,
// the blinking inverted frame, the capture on a left press and the cancel on a
// right press. The form that owns the timer and the hook library (TDeskTop)
// implements TPickerHost; everything else goes through DesktopServices.
#pragma once

#include <array>

#include "core/desktop/DesktopServices.h"

namespace quorv {

class TPickerHost {
 public:
  virtual void StopTimer() = 0;
  // Lets the application handle its pending events (the screen repaints).
  virtual void ProcessMessages() = 0;
  // The frame's CaptureWindow.
  virtual void CaptureWindow(WindowId wnd) = 0;
  // Calls HookInit(0, 0) and frees the hook library when it was set up; does
  // nothing otherwise.
  virtual void ReleaseHook() = 0;
  virtual void RestoreCursor() = 0;
  // Makes the application's window active and brings it to the foreground.
  virtual void ActivateApplication() = 0;
  // Closes the picker form; its close query runs CleanUp.
  virtual void ClosePicker() = 0;

 protected:
  ~TPickerHost() = default;
};

// The four two-pixel strips centred on the edges of r. Corner pixels lie in two
// strips, so inverting all four twice restores every pixel.
std::array<TRect, 4> FrameStrips(const TRect& r);

class TPickerPoll {
 public:
  TPickerPoll(DesktopServices& desktop, TPickerHost& host) : desktop_(desktop), host_(host) {}

  // Forgets the previous picking (the first step of showing the form).
  void Reset();
  // One poll.
  void Timer1Timer();
  void InvertFrame(const TRect& r);
  void CapDone();
  // Ends picking; running it again changes nothing further.
  void CleanUp();

  WindowId PrvWnd = 0;  // window under the cursor at the last poll
  TRect PrvRt;          // its rectangle when its frame was last drawn
  TRect Rt;             // rectangle of the window found at this poll
  bool Inv = false;     // the frame is on the screen
  WindowId WndHdl = 0;  // the window a left click captures; 0 after a cancel
  int CapMode = 0;      // 0: window picking

 private:
  void Track(WindowId w);
  void Cancel();
  void EndPicking();
  void EraseFrame(const TRect& r);

  DesktopServices& desktop_;
  TPickerHost& host_;
};

}  // namespace quorv
