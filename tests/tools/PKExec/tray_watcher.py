#!/usr/bin/python3
"""Stands in for a desktop's tray on the session bus in DBUS_SESSION_BUS_ADDRESS.

watch: owns org.kde.StatusNotifierWatcher, takes an item's registration, reads what a tray host
reads (properties, icon, tooltip, menu layout), checks the icon against the skin's pictures with
PIL, draws what it received into --shots, follows NewIcon/NewToolTip, and keeps all of it as JSON
in --report (rewritten whole on each change). Prints "ready" once it owns the name. --silent takes
the registration call and never answers it, as a hung desktop would.

call SERVICE activate|context-menu|about|quit|unknown-entries: what a host does on a click on the item or its menu.
"""
import argparse
import json
import os
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib
from PIL import Image

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
WATCHER = "org.kde.StatusNotifierWatcher"


def plain(v):
    """D-Bus values as JSON takes them."""
    if isinstance(v, dbus.Array) and v.signature == "y":
        return bytes(v).hex()
    if isinstance(v, (dbus.Array, list)):
        return [plain(x) for x in v]
    if isinstance(v, dbus.ByteArray):
        return bytes(v).hex()
    if isinstance(v, (dbus.Struct, tuple)):
        return [plain(x) for x in v]
    if isinstance(v, dbus.Dictionary):
        return {str(k): plain(x) for k, x in v.items()}
    if isinstance(v, dbus.Boolean):
        return bool(v)
    if isinstance(v, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(v)
    if isinstance(v, (dbus.String, dbus.ObjectPath)):
        return str(v)
    return v


def pixmap_image(width, height, data):
    """ARGB32, network byte order, straight alpha, as the item sends it."""
    raw = bytes(data)
    rgba = bytearray()
    for i in range(0, len(raw), 4):
        a, r, g, b = raw[i:i + 4]
        rgba += bytes((r, g, b, a))
    return Image.frombytes("RGBA", (width, height), bytes(rgba))


def differs(received, expected):
    """Largest channel difference; colours count only where they can be seen well (the item's
    toolkit keeps colours multiplied by alpha, so faint pixels lose precision on the way)."""
    if received.size != expected.size:
        return 999
    worst = 0
    for (r, g, b, a), (er, eg, eb, ea) in zip(received.getdata(), expected.getdata()):
        worst = max(worst, abs(a - ea))
        if ea >= 64:
            worst = max(worst, abs(r - er), abs(g - eg), abs(b - eb))
    return worst


class Watcher(dbus.service.Object):
    def __init__(self, bus, args):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.args = args
        self.report = {"registrations": [], "reads": [], "signals": {"NewIcon": 0, "NewToolTip": 0}}
        self.items = []
        self.host = not args.no_host
        for signal in ("NewIcon", "NewToolTip"):
            bus.add_signal_receiver(self.on_signal(signal), signal_name=signal, dbus_interface=ITEM, sender_keyword="sender")
        self.save()

    def save(self):
        tmp = self.args.report + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.report, f, indent=1)
        os.replace(tmp, self.args.report)

    def on_signal(self, name):
        def handler(sender=None):
            self.report["signals"][name] += 1
            self.save()
            for service, owner in self.items:
                if owner == sender:
                    GLib.idle_add(self.read_item, service)
        return handler

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender", async_callbacks=("ok", "fail"))
    def RegisterStatusNotifierItem(self, service, sender=None, ok=None, fail=None):
        self.report["registrations"].append({"service": str(service), "sender": str(sender)})
        self.save()
        if self.args.silent:
            return
        ok()
        owner = self.bus.get_name_owner(service) if not service.startswith("/") else sender
        self.items.append((str(service), str(owner)))
        self.StatusNotifierItemRegistered(service)
        GLib.idle_add(self.read_item, str(service))

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        self.host = True
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"RegisteredStatusNotifierItems": dbus.Array([s for s, _ in self.items], signature="s"),
                "IsStatusNotifierHostRegistered": self.host, "ProtocolVersion": dbus.Int32(0)}

    def read_item(self, service):
        obj = self.bus.get_object(service, "/StatusNotifierItem")
        props = obj.GetAll(ITEM, dbus_interface=PROPS)
        read = {k: plain(v) for k, v in props.items() if k not in ("IconPixmap", "ToolTip")}
        tip = props["ToolTip"]
        read["ToolTip"] = {"icon": str(tip[0]), "title": str(tip[2]), "text": str(tip[3])}
        # One property asked alone, as hosts do after NewIcon.
        pixmaps = obj.Get(ITEM, "IconPixmap", dbus_interface=PROPS)
        read["IconPixmap"] = []
        state = "connected" if read["ToolTip"]["text"].endswith(": Connected") else "disconnected"
        for width, height, data in pixmaps:
            entry = {"width": int(width), "height": int(height), "bytes": len(data)}
            if len(data) == width * height * 4:
                received = pixmap_image(int(width), int(height), data)
                entry["first_pixel"] = bytes(data[:4]).hex()
                for name in ("PKETaskIconConnected", "PKETaskIconDisconnected"):
                    expected = Image.open(os.path.join(self.args.skin, name + ".png")).convert("RGBA")
                    entry["difference_" + name] = differs(received, expected)
                if self.args.shots:
                    self.shot(received, state)
            read["IconPixmap"].append(entry)
        menu = self.bus.get_object(service, str(props["Menu"]))
        revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        read["menu"] = {"id": int(layout[0]), "properties": plain(layout[1]),
                        "children": [{"id": int(c[0]), "properties": plain(c[1]), "children": len(c[2])} for c in layout[2]]}
        read["menu_version"] = int(menu.Get(MENU, "Version", dbus_interface=PROPS))
        self.report["reads"].append(read)
        self.save()
        return False

    def shot(self, icon, state):
        """The icon as a panel shows it: on the panel's colour, at its size and enlarged."""
        panel = Image.new("RGBA", (40 + icon.width * 6, 12 + icon.height * 4), (48, 52, 58, 255))
        panel.alpha_composite(icon, (6, 6))
        panel.alpha_composite(icon.resize((icon.width * 4, icon.height * 4), Image.NEAREST), (12 + icon.width, 6))
        panel.convert("RGB").save(os.path.join(self.args.shots, "pkexec-sni-icon-%s.png" % state))


def watch(args):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    # A watcher killed just before still holds the name until the bus has read its hang-up, which
    # a busy machine takes a while to do: the name is asked for until it is free.
    deadline = time.monotonic() + 60
    while True:
        try:
            name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
            break
        except dbus.exceptions.NameExistsException:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)
    Watcher(bus, args)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name


def call(args):
    bus = dbus.SessionBus()
    if args.action == "register-host":
        bus.get_object(WATCHER, "/StatusNotifierWatcher").RegisterStatusNotifierHost("org.kde.StatusNotifierHost-test", dbus_interface=WATCHER)
        return
    item = bus.get_object(args.service, "/StatusNotifierItem")
    if args.action == "activate":
        item.Activate(dbus.Int32(10), dbus.Int32(10), dbus_interface=ITEM)
        return
    if args.action == "context-menu":
        item.ContextMenu(dbus.Int32(300), dbus.Int32(200), dbus_interface=ITEM)
        return
    menu = bus.get_object(args.service, str(item.Get(ITEM, "Menu", dbus_interface=PROPS)))
    ids = {"about": 1, "quit": 2}
    if args.action in ids:
        menu.AboutToShow(dbus.Int32(0), dbus_interface=MENU)
        menu.Event(dbus.Int32(ids[args.action]), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    elif args.action == "unknown-entries":
        # Events for entries the menu does not have come back as errors, and start nothing.
        errors = menu.EventGroup([(dbus.Int32(7), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0))], dbus_interface=MENU)
        print(" ".join(str(int(e)) for e in errors))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="mode", required=True)
    w = sub.add_parser("watch")
    w.add_argument("--report", required=True)
    w.add_argument("--skin", required=True)
    w.add_argument("--shots")
    w.add_argument("--silent", action="store_true")
    w.add_argument("--no-host", action="store_true", help="no host registered until one calls RegisterStatusNotifierHost")
    c = sub.add_parser("call")
    c.add_argument("service")
    c.add_argument("action", choices=("activate", "context-menu", "about", "quit", "unknown-entries", "register-host"))
    args = parser.parse_args()
    if args.mode != "watch":
        return call(args)
    try:
        watch(args)
    except Exception as error:
        # The test reads only the first line of what the watcher prints: there it finds why it did
        # not start, in place of "ready".
        print("the watcher could not start: %r" % error, flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
