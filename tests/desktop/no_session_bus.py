"""Imported by the desktop tests that start the window app, before they start it.

Without a session bus, libdbus (which SDL asks for one as it starts) runs dbus-launch against
the X display, and that now and then holds SDL's start for half a minute; a bus address that
fails at once spares the tests that wait. A real session bus is left as it is.
"""
import os

if not os.environ.get('DBUS_SESSION_BUS_ADDRESS'):
    os.environ['DBUS_SESSION_BUS_ADDRESS'] = 'unix:path=/nonexistent/picname-test-bus'
