#!/usr/bin/python3
"""The analyzer program itself, as a user runs it: offscreen, with its real windows, on the
JACK server of the test run (tests/support/jack-fixture.sh) and a session bus of its own. The
five plot views are opened, the analyzer runs, the FFT size changes twice while it runs (each
change rebuilds the processing chain under the open views), it stops and it is asked to end.
In a sanitizer build a report ends the program or is printed at its end: the test fails on any
report, on a crash and on an exit status other than 0, and shows the program's output.

real-program-session.py PROGRAM JACK_STATE"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbus

SERVICE = 'org.quorvia_kv.Quorvex.Dde.quorvex'
TOPIC_PATH = '/org/quorvia_kv/Quorvex/Dde/Data'
TOPIC = 'org.quorvia_kv.Quorvex.Dde'
# A loaded machine runs a sanitizer build many times slower than a quiet one runs the plain one.
DEADLINE = 300
REPORTS = ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:', 'WARNING: ThreadSanitizer',
           'ERROR: UndefinedBehaviorSanitizer')

program, jack_state = sys.argv[1], sys.argv[2]
failures = []


def fail(message):
    failures.append(message)
    print('real-program-session: ' + message, flush=True)


def jack_server_name():
    run = os.path.join(jack_state, 'run-%d' % os.getppid())
    with open(os.path.join(run, 'name')) as f:
        return f.read().strip()


def wait_for(condition, what, seconds=DEADLINE):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail('gave up after %d s waiting for %s' % (seconds, what))
    return None


folder = tempfile.mkdtemp(prefix='quorvex-session-')
home = os.path.join(folder, 'home')
root = os.path.join(home, 'Documents', 'Quorvia_KV')
# The data folders a first start copies, so that the start-up configuration below is there.
shutil.copytree(os.path.join(os.path.dirname(program), 'share', 'Quorvia_KV'), root)
runtime = os.path.join(folder, 'runtime')
os.makedirs(runtime, mode=0o700)
# Stereo on the callback driver (the JACK server named below, the only one listed); the rest
# of the settings take their first-start values.
with open(os.path.join(root, 'quorvex.cfg'), 'w', newline='\r\n') as f:
    f.write('[Device]\nSoundCardDriverMode=1\n[Settings]\nNumChannels=2\nSamplingRate=48000\nFFTsize=8192\n')

jack_server = jack_server_name()
bus_daemon = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1',
                               '--address=unix:path=' + os.path.join(folder, 'bus')],
                              stdout=subprocess.PIPE, text=True)
address = bus_daemon.stdout.readline().strip()

environment = dict(os.environ)
environment.update({
    'HOME': home, 'XDG_DOCUMENTS_DIR': os.path.join(home, 'Documents'),
    'XDG_DATA_HOME': os.path.join(folder, 'data'), 'XDG_CONFIG_HOME': os.path.join(home, '.config'),
    'XDG_RUNTIME_DIR': runtime, 'DBUS_SESSION_BUS_ADDRESS': address, 'QT_QPA_PLATFORM': 'offscreen',
    'JACK_DEFAULT_SERVER': jack_server, 'JACK_NO_START_SERVER': '1', 'DISPLAY': '',
})
log_path = os.path.join(folder, 'program.log')
log = open(log_path, 'w')
analyzer = subprocess.Popen([program], env=environment, stdout=log, stderr=subprocess.STDOUT, cwd=home)

bus = None


def topic():
    return dbus.Interface(bus.get_object(SERVICE, TOPIC_PATH, introspect=False), TOPIC)


def call(method, argument):
    """A call to the topic; while the analyzer starts, its server may not yet (or no longer)
    hold its name: such a call is made again."""
    print('real-program-session: %s %s' % (method, argument), flush=True)
    deadline = time.monotonic() + DEADLINE
    while True:
        if analyzer.poll() is not None:
            raise RuntimeError('the analyzer ended (status %d) during %s %s' % (analyzer.returncode, method, argument))
        try:
            return getattr(topic(), method)(argument, timeout=DEADLINE)
        except dbus.exceptions.DBusException as error:
            name = error.get_dbus_name()
            passing = ('org.freedesktop.DBus.Error.ServiceUnknown', 'org.freedesktop.DBus.Error.NameHasNoOwner',
                       'org.freedesktop.DBus.Error.NoReply', 'org.freedesktop.DBus.Error.UnknownObject')
            if name not in passing or time.monotonic() > deadline:
                raise
            time.sleep(0.2)


def fft_count():
    try:
        return int(float(str(topic().Request('FFT Count', timeout=DEADLINE))))
    except dbus.exceptions.DBusException:
        return 0


try:
    bus = dbus.bus.BusConnection(address)
    for view in ('[Open Time Series]', '[Open Spectrum]', '[Open Phase]', '[Open Spectrogram]', '[Open Surface]'):
        call('Execute', view)
    call('Execute', '[Run]')
    counted = wait_for(lambda: fft_count() > 3, 'analysed blocks after Run')
    for size in (4096, 8192):
        call('Execute', '[Set FFT Size %d]' % size)
        before = fft_count()
        wait_for(lambda: fft_count() > before + 3, 'analysed blocks at %d points' % size)
    call('Execute', '[Stop]')
    # The answer may not come: the program ends while it sends it.
    try:
        topic().Execute('[Exit Application]', timeout=DEADLINE)
    except dbus.exceptions.DBusException:
        pass
    try:
        status = analyzer.wait(timeout=DEADLINE)
        if status != 0:
            fail('the analyzer ended with status %d' % status)
    except subprocess.TimeoutExpired:
        fail('the analyzer did not end within %d s of Exit Application' % DEADLINE)
except Exception as error:  # a failed call or an analyzer that died: reported with its output
    fail(str(error))
finally:
    if analyzer.poll() is None:
        analyzer.send_signal(signal.SIGKILL)
        analyzer.wait()
    if bus:
        bus.close()
    bus_daemon.terminate()
    bus_daemon.wait()
    log.close()

with open(log_path, errors='replace') as f:
    output = f.read()
for report in REPORTS:
    if report in output:
        fail('the program printed a sanitizer report (%s)' % report)
if failures:
    print('---- the program\'s output ----\n' + output[-20000:], flush=True)
    sys.exit(1)
shutil.rmtree(folder, ignore_errors=True)
print('real-program-session: five views, Run, two FFT sizes, Stop and Exit passed', flush=True)
