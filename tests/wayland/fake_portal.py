#!/usr/bin/python3
"""fake_portal.py MODE: org.freedesktop.portal.Desktop on the session bus, whose Screenshot
answers as MODE says: "cancel" (Response 1, the user cancelled), "refuse" (Response 2) or
"silent" (no Response ever). Prints "ready" once it owns its name."""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

CODES = {"cancel": 1, "refuse": 2, "silent": None}
code = CODES[sys.argv[1]]
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    requests = []

    @dbus.service.method("org.freedesktop.portal.Screenshot", in_signature="sa{sv}",
                         out_signature="o", sender_keyword="sender")
    def Screenshot(self, parent_window, options, sender):
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            sender[1:].replace(".", "_"), options["handle_token"])
        request = Request(bus, path)
        self.requests.append(request)
        if code is not None:
            def answer():
                request.Response(dbus.UInt32(code), dbus.Dictionary({}, signature="sv"))
                return False
            GLib.timeout_add(50, answer)
        return dbus.ObjectPath(path)


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Portal(bus, "/org/freedesktop/portal/desktop")
print("ready", flush=True)
GLib.MainLoop().run()
