#include "programs/cli/ClipboardServer.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorv::cli {

namespace {

struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  TReply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  if (!r) throw std::runtime_error(std::string("cannot name the X atom ") + name);
  return r->atom;
}

struct TAtoms {
  xcb_atom_t clipboard, targets, timestamp, png, incr, atom, integer;
};

// A transfer too large for one request, handed over in pieces (the INCR protocol): the
// next piece goes when the requestor has deleted the one before.
struct TTransfer {
  size_t sent = 0;
  bool done = false;  // the closing empty piece has gone
};

class TServer {
 public:
  TServer(xcb_connection_t* c, xcb_window_t window, const TAtoms& atoms, xcb_timestamp_t owned,
          std::vector<uint8_t> png)
      : c_(c), window_(window), a_(atoms), owned_(owned), png_(std::move(png)) {
    // Pieces well below the largest request the server takes.
    const size_t most = size_t(xcb_get_maximum_request_length(c_)) * 4;
    piece_ = std::clamp<size_t>(most / 4, 4096, size_t(1) << 20);
  }

  // Answers requests until another client owns the clipboard or the display goes.
  void Run() {
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      std::unique_ptr<xcb_generic_event_t, TFree> event(e);
      switch (e->response_type & 0x7f) {
        case XCB_SELECTION_CLEAR:
          return;
        case XCB_SELECTION_REQUEST:
          Answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
          break;
        case XCB_PROPERTY_NOTIFY:
          NextPiece(*reinterpret_cast<xcb_property_notify_event_t*>(e));
          break;
        default:
          break;
      }
      xcb_flush(c_);
    }
  }

 private:
  void Answer(const xcb_selection_request_event_t& r) {
    // A requestor of old names no property: the target is the property then.
    const xcb_atom_t property = r.property ? r.property : r.target;
    bool given = r.selection == a_.clipboard && r.owner == window_ &&
                 (r.time == XCB_CURRENT_TIME || r.time >= owned_);
    if (given && r.target == a_.targets) {
      const xcb_atom_t targets[] = {a_.targets, a_.timestamp, a_.png};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, a_.atom, 32, 3,
                          targets);
    } else if (given && r.target == a_.timestamp) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, a_.integer, 32, 1,
                          &owned_);
    } else if (given && r.target == a_.png) {
      GivePng(r.requestor, property);
    } else {
      given = false;
    }
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = given ? property : XCB_NONE;
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  }

  void GivePng(xcb_window_t requestor, xcb_atom_t property) {
    if (png_.size() <= piece_) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.png, 8,
                          uint32_t(png_.size()), png_.data());
      return;
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
    const uint32_t size = uint32_t(std::min<size_t>(png_.size(), UINT32_MAX));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, a_.incr, 32, 1, &size);
    transfers_[{requestor, property}] = TTransfer{};
  }

  void NextPiece(const xcb_property_notify_event_t& p) {
    if (p.state != XCB_PROPERTY_DELETE) return;
    const auto it = transfers_.find({p.window, p.atom});
    if (it == transfers_.end()) return;
    TTransfer& t = it->second;
    if (t.done) {
      transfers_.erase(it);
      return;
    }
    const size_t n = std::min(piece_, png_.size() - t.sent);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, p.window, p.atom, a_.png, 8, uint32_t(n),
                        png_.data() + t.sent);
    t.sent += n;
    if (n == 0) t.done = true;  // the empty piece that ends the transfer has gone
  }

  xcb_connection_t* c_;
  xcb_window_t window_;
  TAtoms a_;
  xcb_timestamp_t owned_;
  std::vector<uint8_t> png_;
  size_t piece_ = 0;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, TTransfer> transfers_;
};

// The server's time now: the time of a change to a property of our own window.
xcb_timestamp_t ServerTime(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c);
  while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
    std::unique_ptr<xcb_generic_event_t, TFree> event(e);
    if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
      return reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
  }
  throw std::runtime_error("the X display closed the connection");
}

// The background process: no terminal, no descriptor but the display's, so that whoever
// waits for the command's output or its end is not kept waiting by the server.
void Detach(int keep) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    if (null > 2 && null != keep) ::close(null);
  }
  for (int fd = 3; fd < keep; ++fd) ::close(fd);
  ::close_range(unsigned(keep) + 1, ~0U, 0);
  ::setsid();
}

// The connection handed over to the process that serves the clipboard. This one keeps
// it, unused, until it ends: to disconnect would shut the socket down for both.
xcb_connection_t* handedOver = nullptr;

}  // namespace

void ServePngOnClipboard(std::vector<uint8_t> png) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    throw std::runtime_error("--copy needs an X display (DISPLAY) to hold the clipboard");
  }
  try {
    const TAtoms atoms{Atom(c, "CLIPBOARD"), Atom(c, "TARGETS"), Atom(c, "TIMESTAMP"),
                       Atom(c, "image/png"), Atom(c, "INCR"),    XCB_ATOM_ATOM,
                       XCB_ATOM_INTEGER};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_timestamp_t owned = ServerTime(c, window, atoms.timestamp);
    xcb_set_selection_owner(c, window, atoms.clipboard, owned);
    TReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.clipboard), nullptr));
    if (!owner || owner->owner != window)
      throw std::runtime_error("cannot take the clipboard of the X display");
    TServer server(c, window, atoms, owned, std::move(png));
    const pid_t pid = ::fork();
    if (pid < 0)
      throw std::runtime_error(std::string("cannot start the clipboard's process: ") +
                               std::strerror(errno));
    if (pid == 0) {
      Detach(xcb_get_file_descriptor(c));
      server.Run();
      ::_exit(0);
    }
    handedOver = c;
  } catch (...) {
    xcb_disconnect(c);
    throw;
  }
}

}  // namespace quorv::cli
