// A second X client for the X11 tests: creates windows with known content, sets
// their properties and reads what the window manager made of them, all on its
// own display connection, the way another program would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/x11/X11Internal.h"  // Xlib without its clashing macros

namespace quorv::test {

class ForeignClient {
 public:
  ForeignClient();
  ~ForeignClient();
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;

  Display* dpy() const { return dpy_; }
  Window root() const { return root_; }
  Atom Atom_(const char* name) const { return XInternAtom(dpy_, name, 0); }

  enum Flags : unsigned { kDecorated = 0, kUndecorated = 1, kOverrideRedirect = 2 };
  // Creates and maps a window with background colour rgb (0xRRGGBB) or a picture
  // of its size; top-levels ask to have their client area exactly at rect (in
  // the parent's coordinates for a child).
  Window Create(TRect rect, unsigned long rgb, unsigned flags = kDecorated, Window parent = 0,
                const TBitmap* picture = nullptr);
  void SetCardinals(Window w, const char* property, const std::vector<long>& values);
  std::vector<unsigned long> Cardinals(Window w, const char* property);
  bool HasState(Window w, const char* state);
  // Sends an EWMH client message to the root as a pager would.
  void SendToRoot(Window w, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0);
  // The child of the root that holds w (the window manager's frame of a client).
  Window TopOf(Window w);
  TRect Geometry(Window w);  // root coordinates, border included
  void Sync() { XSync(dpy_, 0); }
  // Error codes of requests made on this connection since the last call.
  std::vector<int> TakeErrors();

 private:
  Display* dpy_;
  Window root_;
  std::vector<Window> windows_;
};

// A fixed pseudo-random picture, so that a wrong pixel or offset shows.
TBitmap Pattern(int width, int height, uint32_t seed);

// Runs a program (no shell) and returns its exit status.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

// Processes events until cond holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 10000);

}  // namespace quorv::test
