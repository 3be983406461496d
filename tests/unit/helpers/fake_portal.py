#!/usr/bin/python3
# A stand-in for the desktop portal's GlobalShortcuts interface on a private session bus:
# it logs the requests it gets (one a line, to the file named first), answers each with the
# response code named second (0: granted, 1: declined), and once keys are bound, presses the
# first of them (the Activated signal).
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = 'org.freedesktop.portal.GlobalShortcuts'
PATH = '/org/freedesktop/portal/desktop'
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
log = open(sys.argv[1], 'a', buffering=1)
answer = int(sys.argv[2]) if len(sys.argv) > 2 else 0


class Request(dbus.service.Object):
    @dbus.service.signal('org.freedesktop.portal.Request', signature='ua{sv}')
    def Response(self, code, results):
        pass


def request(sender, token):
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)
    return Request(bus, path), path


class Portal(dbus.service.Object):
    def __init__(self):
        super().__init__(bus, PATH)

    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return dbus.UInt32(1)

    @dbus.service.method(IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
    def CreateSession(self, options, sender=None):
        req, path = request(sender, options['handle_token'])
        self.session = PATH + '/session/' + sender[1:].replace('.', '_') + '/' + options['session_handle_token']
        log.write('CreateSession\n')
        GLib.timeout_add(50, lambda: req.Response(dbus.UInt32(0), {'session_handle': dbus.String(self.session)}) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method(IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o', sender_keyword='sender')
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        req, path = request(sender, options['handle_token'])
        log.write('BindShortcuts %s %s\n' % (session == self.session,
                  ' '.join('%s=%s' % (sid, o['preferred_trigger']) for sid, o in shortcuts)))
        GLib.timeout_add(50, lambda: req.Response(dbus.UInt32(answer), {}) and False)
        if answer == 0:
            GLib.timeout_add(150, lambda: self.Activated(dbus.ObjectPath(self.session), shortcuts[0][0],
                                                          dbus.UInt64(0), {}) and False)
        return dbus.ObjectPath(path)

    @dbus.service.signal(IFACE, signature='osta{sv}')
    def Activated(self, session, shortcut, timestamp, options):
        pass


name = dbus.service.BusName('org.freedesktop.portal.Desktop', bus)
portal = Portal()
log.write('ready\n')
GLib.MainLoop().run()
