// quorvhook: the window picker's hook library. While the user picks a window it
// holds an active pointer grab from its own display connection, so the clicks
// that pick or cancel reach no window underneath (no click, focus or drag there);
// the program still polls the pointer's position and buttons, which a grab does
// not hide. HookInit(1, 1) starts it, HookInit(0, 0) stops it.
//
// The grab is taken by a thread that retries while another client still holds
// one (a menu that has just closed may not have released its grab yet).
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex gLock;  // serialises HookInit calls
Display* gDisplay = nullptr;
std::thread gGrabber;
std::atomic<bool> gStop{false};

void GrabUntilStopped(Display* dpy) {
  const Window root = DefaultRootWindow(dpy);
  while (!gStop) {
    const int status = XGrabPointer(dpy, root, False, ButtonPressMask | ButtonReleaseMask,
                                    GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    if (status == GrabSuccess) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Start() {
  if (gDisplay) return;
  gDisplay = XOpenDisplay(nullptr);
  if (!gDisplay) return;
  gStop = false;
  gGrabber = std::thread(GrabUntilStopped, gDisplay);
}

void Stop() {
  if (!gDisplay) return;
  gStop = true;
  gGrabber.join();
  XUngrabPointer(gDisplay, CurrentTime);
  XCloseDisplay(gDisplay);  // flushes the ungrab
  gDisplay = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void HookInit(int start, int mode) {
  const std::lock_guard<std::mutex> lock(gLock);
  if (start == 1 && mode == 1)
    Start();
  else if (start == 0)
    Stop();
}
