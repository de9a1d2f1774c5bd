#!/usr/bin/python3
"""A StatusNotifierWatcher with a host registered, as a desktop panel offers it, on a
private session bus. Tests act as the panel through org.quorv.test.SniHost: list the
registered items, read an item's properties, click it, read and click its menu."""
import json

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
CONTROL = "org.quorv.test.SniHost"


def plain(value):
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple, dbus.Struct)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, int):
        return int(value)
    return str(value)


def labels(layout, out):
    """(id, label) of every entry of a dbusmenu layout."""
    item_id, props, children = layout
    if "label" in props:
        out.append((int(item_id), str(props["label"])))
    for child in children:
        labels(child, out)
    return out


# Qt reads the watcher through introspection, which must list the properties too
# (dbus-python's own introspection leaves them out).
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.quorv.test.SniHost">
  <method name="Items"><arg type="as" direction="out"/></method>
  <method name="ItemProperty"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
  <method name="Click"><arg type="s" direction="in"/><arg type="i" direction="in"/>
   <arg type="i" direction="in"/></method>
  <method name="MenuLabels"><arg type="as" direction="out"/></method>
  <method name="ClickMenu"><arg type="s" direction="in"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name (and then lives at /StatusNotifierItem) or its path.
        item = service if not service.startswith("/") else sender + service
        self.items.append(item)
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        values = {"IsStatusNotifierHostRegistered": dbus.Boolean(True),
                  "ProtocolVersion": dbus.Int32(0),
                  "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s")}
        return values[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {n: self.Get(interface, n) for n in
                ("IsStatusNotifierHostRegistered", "ProtocolVersion",
                 "RegisteredStatusNotifierItems")}

    # The panel's side, for tests.
    def item(self):
        service = self.items[-1]
        name, _, path = service.partition("/")
        return self.bus.get_object(name, "/" + path if path else "/StatusNotifierItem")

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Items(self):
        return self.items

    @dbus.service.method(CONTROL, in_signature="s", out_signature="s")
    def ItemProperty(self, name):
        return json.dumps(plain(self.item().Get(ITEM, name, dbus_interface=dbus.PROPERTIES_IFACE)))

    @dbus.service.method(CONTROL, in_signature="sii", out_signature="")
    def Click(self, method, x, y):
        self.item().get_dbus_method(method, ITEM)(x, y, reply_handler=lambda *a: None,
                                                  error_handler=lambda *a: None)

    def menu(self):
        path = self.item().Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
        return self.bus.get_object(self.item().bus_name, path)

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def MenuLabels(self):
        _, layout = self.menu().GetLayout(0, -1, dbus.Array([], signature="s"),
                                          dbus_interface=MENU)
        return [label for _, label in labels(layout, [])]

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def ClickMenu(self, label):
        menu = self.menu()
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        item_id = next(i for i, text in labels(layout, []) if text == label)
        menu.Event(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface=MENU, reply_handler=lambda *a: None,
                   error_handler=lambda *a: None)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER, bus)
    GLib.MainLoop().run()
    del name, watcher


if __name__ == "__main__":
    main()
