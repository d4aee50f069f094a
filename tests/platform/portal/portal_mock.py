#!/usr/bin/env python3
"""A desktop's portal back end for the tests: RemoteDesktop, ScreenCast, Screenshot and GlobalShortcuts
as the real xdg-desktop-portal calls them. Every call is written to the log file (one line: the
CLOCK_MONOTONIC nanoseconds, the method, its arguments), a screenshot is a new copy of the PNG file
given (beside the log, as a desktop makes a new file for each), and the
control object /pinkeys/control lets the test raise Activated for a bound shortcut.

portal_mock.py BUS_NAME LOG_FILE SCREENSHOT_PNG [STREAMS [grant|refuse|hang]]
STREAMS: "node:x,y,w,h;..." the monitors the ScreenCast part of a session gives; "refuse": the user says
no to every remote desktop session; "hang": the user never answers.
"""

import itertools
import os
import shutil
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DESKTOP_PATH = "/org/freedesktop/portal/desktop"
RD = "org.freedesktop.impl.portal.RemoteDesktop"
SC = "org.freedesktop.impl.portal.ScreenCast"
SS = "org.freedesktop.impl.portal.Screenshot"
GS = "org.freedesktop.impl.portal.GlobalShortcuts"
ACCESS = "org.freedesktop.impl.portal.Access"
PROPS = "org.freedesktop.DBus.Properties"

bus_name_arg, log_path, screenshot_path = sys.argv[1:4]
streams_arg = sys.argv[4] if len(sys.argv) > 4 else "41:0,0,1280,1024"
remote_desktop_answer = sys.argv[5] if len(sys.argv) > 5 else "grant"
log_file = open(log_path, "a", buffering=1)
shot_numbers = itertools.count(1)


def log(*fields):
    log_file.write(" ".join([str(time.monotonic_ns())] + [str(f) for f in fields]) + "\n")


def streams():
    result = dbus.Array([], signature="(ua{sv})")
    for item in streams_arg.split(";"):
        node, geometry = item.split(":")
        x, y, w, h = (int(v) for v in geometry.split(","))
        result.append(dbus.Struct((dbus.UInt32(int(node)), dbus.Dictionary({
            "position": dbus.Struct((dbus.Int32(x), dbus.Int32(y)), signature="ii"),
            "size": dbus.Struct((dbus.Int32(w), dbus.Int32(h)), signature="ii"),
            "source_type": dbus.UInt32(1)}, signature="sv")), signature=None))
    return result


PROPERTIES = {
    RD: {"AvailableDeviceTypes": dbus.UInt32(3), "version": dbus.UInt32(1)},
    SC: {"AvailableSourceTypes": dbus.UInt32(1), "AvailableCursorModes": dbus.UInt32(1), "version": dbus.UInt32(4)},
    SS: {"version": dbus.UInt32(2)},
    GS: {"version": dbus.UInt32(1)},
}


class RemoteDesktopPart(dbus.service.Object):
    """The RemoteDesktop methods (dbus-python finds a method by its name and interface along the classes,
    so the shortcuts' CreateSession of the subclass does not hide this one)."""

    # Properties
    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return PROPERTIES[interface][name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(PROPERTIES.get(interface, {}), signature="sv")

    # RemoteDesktop
    @dbus.service.method(RD, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session, app_id, options):
        log("CreateSession", session)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(RD, in_signature="oosa{sv}", out_signature="ua{sv}")
    def SelectDevices(self, handle, session, app_id, options):
        log("SelectDevices", int(options.get("types", 0)))
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(RD, in_signature="oossa{sv}", out_signature="ua{sv}", async_callbacks=("reply", "error"))
    def Start(self, handle, session, app_id, parent, options, reply, error):
        log("Start")
        if remote_desktop_answer == "hang":
            return
        if remote_desktop_answer == "refuse":
            reply(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            return
        reply(dbus.UInt32(0), dbus.Dictionary({"devices": dbus.UInt32(3), "streams": streams()}, signature="sv"))

    @dbus.service.method(RD, in_signature="oa{sv}dd")
    def NotifyPointerMotion(self, session, options, dx, dy):
        log("NotifyPointerMotion", dx, dy)

    @dbus.service.method(RD, in_signature="oa{sv}udd")
    def NotifyPointerMotionAbsolute(self, session, options, stream, x, y):
        log("NotifyPointerMotionAbsolute", int(stream), float(x), float(y))

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyPointerButton(self, session, options, button, state):
        log("NotifyPointerButton", int(button), int(state))

    @dbus.service.method(RD, in_signature="oa{sv}dd")
    def NotifyPointerAxis(self, session, options, dx, dy):
        log("NotifyPointerAxis", dx, dy)

    @dbus.service.method(RD, in_signature="oa{sv}ui")
    def NotifyPointerAxisDiscrete(self, session, options, axis, steps):
        log("NotifyPointerAxisDiscrete", axis, steps)

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyKeyboardKeycode(self, session, options, keycode, state):
        log("NotifyKeyboardKeycode", int(keycode), int(state))

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyKeyboardKeysym(self, session, options, keysym, state):
        log("NotifyKeyboardKeysym", "0x%x" % int(keysym), int(state))


class Portal(RemoteDesktopPart):
    def __init__(self, bus):
        super().__init__(bus, DESKTOP_PATH)
        self.shortcut_sessions = {}

    # ScreenCast (the sources of a remote desktop session)
    @dbus.service.method(SC, in_signature="oosa{sv}", out_signature="ua{sv}", sender_keyword="sender")
    def SelectSources(self, handle, session, app_id, options, sender=None):
        log("SelectSources", int(options.get("types", 0)), bool(options.get("multiple", False)))
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    # Screenshot
    @dbus.service.method(SS, in_signature="ossa{sv}", out_signature="ua{sv}")
    def Screenshot(self, handle, app_id, parent, options):
        target = os.path.join(os.path.dirname(os.path.abspath(log_path)), "shot%d.png" % next(shot_numbers))
        shutil.copyfile(screenshot_path, target)
        log("Screenshot", bool(options.get("interactive", True)), target)
        return dbus.UInt32(0), dbus.Dictionary({"uri": "file://" + target}, signature="sv")

    # Access (the frontend offers screenshots only beside an access dialog; it is answered yes)
    @dbus.service.method(ACCESS, in_signature="osssssa{sv}", out_signature="ua{sv}")
    def AccessDialog(self, handle, app_id, parent, title, subtitle, body, options):
        log("AccessDialog", app_id)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    # GlobalShortcuts
    @dbus.service.method(GS, in_signature="oosa{sv}", out_signature="ua{sv}", sender_keyword="sender")
    def CreateSession(self, handle, session, app_id, options, sender=None):
        log("ShortcutsSession", session)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(GS, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session, shortcuts, parent, options):
        bound = dbus.Array([], signature="(sa{sv})")
        for shortcut_id, props in shortcuts:
            log("BindShortcut", shortcut_id, props.get("preferred_trigger", ""))
            bound.append(dbus.Struct((shortcut_id, dbus.Dictionary({
                "description": props.get("description", ""),
                "trigger_description": props.get("preferred_trigger", "")}, signature="sv"))))
        self.shortcut_sessions[str(session)] = True
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": bound}, signature="sv")

    @dbus.service.method(GS, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session):
        return dbus.UInt32(0), dbus.Dictionary({"shortcuts": dbus.Array([], signature="(sa{sv})")}, signature="sv")

    @dbus.service.signal(GS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(GS, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass

    def activate(self, shortcut_id):
        for session in self.shortcut_sessions:
            log("Activate", shortcut_id)
            stamp = dbus.UInt64(time.monotonic_ns() // 1000)
            self.Activated(dbus.ObjectPath(session), shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))
            self.Deactivated(dbus.ObjectPath(session), shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))
        return len(self.shortcut_sessions)


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, "/pinkeys/control")
        self.portal = portal

    @dbus.service.method("pinkeys.PortalMock", in_signature="s", out_signature="u")
    def Activate(self, shortcut_id):
        return dbus.UInt32(self.portal.activate(shortcut_id))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    Control(bus, portal)
    name = dbus.service.BusName(bus_name_arg, bus)
    log("Ready", name.get_name())
    GLib.MainLoop().run()


main()
