#!/usr/bin/python3
"""A client of the analyzer's command server, for the tests: opens connections to the service
on the bus at ADDRESS, has each call Request once (which opens its conversation) and link the
items given, prints "ready" (and ends there without --events) and then one line for every signal that reaches a connection:
"advise <connection> <item>\t<text>" (the text's length with --no-text) or
"disconnected <connection>". It ends after --events such
lines, and then first asks the bus once on every connection, so that nothing sent to one before
the last event is still on its way."""
import argparse
import time

import dbus
import dbus.bus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

TOPIC = 'org.quorvia_kv.Quorvex.Dde'

parser = argparse.ArgumentParser()
parser.add_argument('address')
parser.add_argument('service')
parser.add_argument('--connections', type=int, default=1)
parser.add_argument('--path', default='/org/quorvia_kv/Quorvex/Dde/Data')
parser.add_argument('--link', action='append', default=[])
parser.add_argument('--events', type=int, default=0)
parser.add_argument('--no-text', action='store_true', help='advise lines give the text\'s length, not the text')
args = parser.parse_args()

DBusGMainLoop(set_as_default=True)
loop = GLib.MainLoop()
seen = 0
connections = []


def say(line):
    print(line, flush=True)


def event(line):
    global seen
    say(line)
    seen += 1
    if args.events and seen >= args.events:
        for c in connections:
            c.get_unique_name()
            dbus.Interface(c.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                           'org.freedesktop.DBus').GetId()
        loop.quit()


def topic_of(bus):
    """The service's topic object. The analyzer may take its name a moment after the test has
    started this client (it queues behind an instance that is ending): until the name has an
    owner, the client asks again."""
    deadline = time.monotonic() + 120
    while True:
        try:
            return dbus.Interface(bus.get_object(args.service, args.path, introspect=False), TOPIC)
        except dbus.exceptions.DBusException as error:
            if error.get_dbus_name() != 'org.freedesktop.DBus.Error.NameHasNoOwner' or time.monotonic() > deadline:
                raise
            time.sleep(0.05)


for i in range(args.connections):
    bus = dbus.bus.BusConnection(args.address)
    connections.append(bus)
    bus.add_signal_receiver(lambda item, text, i=i: event('advise %d %s\t%s' %
                                                          (i, item, len(text) if args.no_text else text)),
                            signal_name='Advise', dbus_interface=TOPIC)
    bus.add_signal_receiver(lambda i=i: event('disconnected %d' % i),
                            signal_name='Disconnected', dbus_interface=TOPIC)
    topic = topic_of(bus)
    topic.Request('Version Number')
    for item in args.link:
        topic.StartAdvise(item)

say('ready')
if args.events:
    loop.run()
