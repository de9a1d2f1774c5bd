#!/usr/bin/python3
"""A stand-in for xdg-desktop-portal on a private session bus.

It owns org.freedesktop.portal.Desktop and offers GlobalShortcuts (unless started with
--without-global-shortcuts, as xdg-desktop-portal 1.16 of Debian 12). Every call is
recorded; tests read the record and make the portal emit Activated through the
interface org.quorv.test.FakePortal on the portal's object.

  --bind-response N   answer BindShortcuts with response code N (default 0)
"""
import argparse
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
CONTROL = "org.quorv.test.FakePortal"


def plain(value):
    """D-Bus values as JSON-friendly Python values."""
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.UInt32, dbus.UInt64, dbus.Int32)):
        return int(value)
    return str(value)


def caller_element(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    """One Request object: emits Response once, then leaves the bus."""

    def __init__(self, bus, path):
        super().__init__(bus, path)

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

    def answer(self, code, results):
        self.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
        self.remove_from_connection()
        return False


class Session(dbus.service.Object):
    def __init__(self, bus, path, calls):
        super().__init__(bus, path)
        self.path = path
        self.calls = calls

    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        self.calls.append({"method": "Close", "session": self.path})
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, offer, bind_response, hold_answers):
        super().__init__(bus, PATH)
        self.bus = bus
        self.offer = offer
        self.bind_response = bind_response
        self.held = [] if hold_answers else None  # answers kept until ReleaseAnswers
        self.calls = []

    def respond(self, sender, token, code, results):
        path = f"{PATH}/request/{caller_element(sender)}/{token}"
        request = Request(self.bus, path)
        if self.held is None:
            GLib.idle_add(request.answer, code, results)
        else:
            self.held.append((request, code, results))
        return dbus.ObjectPath(path)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if self.offer and interface == SHORTCUTS and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException(
            f"No such interface {interface}", name="org.freedesktop.DBus.Error.UnknownInterface")

    def refuse_unless_offered(self):
        if not self.offer:
            raise dbus.exceptions.DBusException(
                "No such interface", name="org.freedesktop.DBus.Error.UnknownMethod")

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.refuse_unless_offered()
        self.calls.append({"method": "CreateSession", "options": plain(options)})
        session = f"{PATH}/session/{caller_element(sender)}/{options['session_handle_token']}"
        Session(self.bus, session, self.calls)
        return self.respond(sender, options["handle_token"], 0, {"session_handle": session})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        self.refuse_unless_offered()
        self.calls.append({"method": "BindShortcuts", "session": str(session),
                           "shortcuts": plain(shortcuts), "parent_window": str(parent_window),
                           "options": plain(options)})
        bound = [(s[0], {"description": s[1]["description"],
                         "trigger_description": s[1].get("preferred_trigger", "")})
                 for s in shortcuts]
        results = {"shortcuts": dbus.Array(bound, signature="(sa{sv})")}
        return self.respond(sender, options["handle_token"], self.bind_response, results)

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    # The test's side.
    @dbus.service.method(CONTROL, in_signature="", out_signature="s")
    def Calls(self):
        return json.dumps(self.calls)

    @dbus.service.method(CONTROL, in_signature="", out_signature="")
    def ReleaseAnswers(self):
        for request, code, results in self.held:
            GLib.idle_add(request.answer, code, results)
        self.held = []

    @dbus.service.method(CONTROL, in_signature="os", out_signature="")
    def Activate(self, session, shortcut_id):
        self.Activated(session, shortcut_id, dbus.UInt64(1), dbus.Dictionary({}, signature="sv"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--without-global-shortcuts", action="store_true")
    parser.add_argument("--bind-response", type=int, default=0)
    parser.add_argument("--hold-answers", action="store_true")
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, not args.without_global_shortcuts, args.bind_response, args.hold_answers)
    name = dbus.service.BusName(SERVICE, bus)
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    main()
