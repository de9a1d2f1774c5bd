#!/usr/bin/python3
"""fake_portal.py MODE: org.freedesktop.portal.Desktop on the session bus, whose Screenshot
answers as MODE says: "shot" (a 40x30 picture in #123456, written to a new file in /tmp as
a portal's temporary file), "ask" (the same shot, but only after 2 s, as a desktop that
first asks the user for leave), "cancel" (Response 1, the user cancelled), "refuse"
(Response 2), "silent" (the request is taken, but no Response ever comes), "dead" (the
call itself is never answered), "late" (the shot, but 4.5 s late, even after the caller
closed the request; it then makes the file /tmp/quorv-fake-late-answered), "slowcall" (the
same late shot, but the call itself is answered only after the caller's 5 s time-out for it
has passed) or "foreign"
(the shot in a file that belongs to the user nobody, as a file another user left under
the portal's fixed name would). Prints "ready" once it owns its name."""
import os
import struct
import sys
import tempfile
import zlib

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

mode = sys.argv[1]
CODES = {"shot": 0, "ask": 0, "cancel": 1, "refuse": 2, "silent": None, "dead": None, "late": 0,
         "slowcall": 0, "foreign": 0}
code = CODES[mode]
LATE = ("late", "slowcall")
DELAY_MS = {"ask": 2000, "late": 4500, "slowcall": 6000}.get(mode, 50)
CALL_REPLY_MS = 5500 if mode == "slowcall" else 0
NOBODY = 65534
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def write_shot():
    """A 40x30 RGB PNG in #123456 in a new file in /tmp; its file:// URI."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([0x12, 0x34, 0x56]) * 40 for _ in range(30))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40, 30, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    fd, path = tempfile.mkstemp(prefix="quorv-fake-shot-", suffix=".png", dir="/tmp")
    os.write(fd, png)
    if mode == "foreign":
        os.fchmod(fd, 0o666)
        os.fchown(fd, NOBODY, NOBODY)
    os.close(fd)
    return "file://" + path


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        if mode not in LATE:  # a late answer is already on its way
            self.remove_from_connection()


class Portal(dbus.service.Object):
    requests = []

    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Screenshot(self, parent_window, options, sender, reply, error):
        if sys.argv[1] == "dead":
            return
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), options["handle_token"])
        request = Request(bus, path)
        self.requests.append(request)
        if code is not None:
            def answer():
                results = {"uri": write_shot()} if code == 0 else {}
                request.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
                if mode in LATE:
                    open("/tmp/quorv-fake-late-answered", "w").close()
                return False
            GLib.timeout_add(DELAY_MS, answer)
        if CALL_REPLY_MS:
            GLib.timeout_add(CALL_REPLY_MS, lambda: reply(dbus.ObjectPath(path)) and False)
        else:
            reply(dbus.ObjectPath(path))


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Portal(bus, "/org/freedesktop/portal/desktop")
print("ready", flush=True)
GLib.MainLoop().run()
