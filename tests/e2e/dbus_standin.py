"""Stand-ins for desktop services on a private D-Bus session bus.

FileManagerStandIn owns org.freedesktop.FileManager1 and records every ShowItems(as uris,
s startup_id) call it receives, answering each with an empty reply (after `reply_delay` seconds
when given: a slow file manager). NotificationsStandIn owns org.freedesktop.Notifications: it
records Notify and CloseNotification calls, answers GetCapabilities, and sends the signals a
desktop sends when the user clicks or closes a notification. NotificationsSpoofer is another
program on that bus sending the same signals without owning the name. All speak the D-Bus wire
protocol themselves (little endian, EXTERNAL authentication), so they need nothing beyond the Python
standard library.
"""

import os
import socket
import struct
import subprocess
import threading

METHOD_CALL, METHOD_RETURN, ERROR, SIGNAL = 1, 2, 3, 4
PATH, INTERFACE, MEMBER, ERROR_NAME, REPLY_SERIAL, DESTINATION, SENDER, SIGNATURE = range(1, 9)


class _Writer:
    def __init__(self):
        self.buf = bytearray()

    def align(self, n):
        self.buf += b"\0" * (-len(self.buf) % n)

    def byte(self, value):
        self.buf.append(value)

    def u32(self, value):
        self.align(4)
        self.buf += struct.pack("<I", value)

    def string(self, text):
        data = text.encode()
        self.u32(len(data))
        self.buf += data + b"\0"

    def signature(self, text):
        data = text.encode()
        self.byte(len(data))
        self.buf += data + b"\0"

    def strings(self, texts):
        """An array of strings (as)."""
        self.u32(0)
        length_at = len(self.buf) - 4
        start = len(self.buf)
        for text in texts:
            self.string(text)
        struct.pack_into("<I", self.buf, length_at, len(self.buf) - start)

    def value(self, sig, value):
        if sig in "so":
            self.string(value)
        elif sig == "g":
            self.signature(value)
        elif sig == "u":
            self.u32(value)
        else:
            raise ValueError(sig)


class _Reader:
    def __init__(self, buf, pos=0):
        self.buf, self.pos = buf, pos

    def align(self, n):
        self.pos += -self.pos % n

    def byte(self):
        self.pos += 1
        return self.buf[self.pos - 1]

    def u32(self):
        self.align(4)
        (value,) = struct.unpack_from("<I", self.buf, self.pos)
        self.pos += 4
        return value

    def i32(self):
        self.align(4)
        (value,) = struct.unpack_from("<i", self.buf, self.pos)
        self.pos += 4
        return value

    def strings(self):
        """An array of strings (as)."""
        end = self.u32()
        end += self.pos
        texts = []
        while self.pos < end:
            texts.append(self.string())
        return texts

    def string_hints(self):
        """A dictionary of variants (a{sv}): the entries whose value is a string; others are
        skipped."""
        length = self.u32()
        self.align(8)
        end = self.pos + length
        hints = {}
        while self.pos < end:
            self.align(8)
            key = self.string()
            sig = self.signature()
            if sig == "s":
                hints[key] = self.string()
            else:
                hints[key] = None
                break  # the value's size is not known here: the rest is skipped
        self.pos = end
        return hints

    def string(self):
        length = self.u32()
        text = bytes(self.buf[self.pos:self.pos + length]).decode()
        self.pos += length + 1
        return text

    def signature(self):
        length = self.byte()
        text = bytes(self.buf[self.pos:self.pos + length]).decode()
        self.pos += length + 1
        return text

    def value(self, sig):
        if sig in "so":
            return self.string()
        if sig == "g":
            return self.signature()
        if sig in "ub":
            return self.u32()
        if sig == "y":
            return self.byte()
        raise ValueError(f"unsupported header value {sig}")


def _message(kind, serial, fields, body_sig="", body=b""):
    """fields: [(code, signature, value)]; body: already marshalled from offset 0."""
    if body_sig:
        fields = fields + [(SIGNATURE, "g", body_sig)]
    w = _Writer()
    w.buf += struct.pack("<cBBBII", b"l", kind, 0, 1, len(body), serial)
    w.u32(0)
    length_at = len(w.buf) - 4
    w.align(8)
    start = len(w.buf)
    for code, sig, value in fields:
        w.align(8)
        w.byte(code)
        w.signature(sig)
        w.value(sig, value)
    struct.pack_into("<I", w.buf, length_at, len(w.buf) - start)
    w.align(8)
    return bytes(w.buf) + body


def _connect(address):
    params = dict(part.split("=", 1) for part in address.split(":", 1)[1].split(","))
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    if "path" in params:
        sock.connect(params["path"])
    else:
        sock.connect("\0" + params["abstract"])
    sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
    reply = b""
    while not reply.endswith(b"\r\n"):
        chunk = sock.recv(256)
        if not chunk:
            raise RuntimeError("bus closed during authentication")
        reply += chunk
    if not reply.startswith(b"OK "):
        raise RuntimeError(f"bus refused authentication: {reply!r}")
    sock.sendall(b"BEGIN\r\n")
    return sock


class _BusStandIn:
    """A private session bus (dbus-daemon) with one stand-in service on it. A subclass names its
    bus name and answers method calls in handle(). With `reply_delay` (seconds) each answer is
    sent that long after its call, from a timer of its own, so calls still arrive meanwhile."""

    BUS_NAME = ""

    def __init__(self, reply_delay=0.0, address=None, replaceable=False, replace=False):
        """With `address`, joins that bus (another stand-in's) in place of starting one.
        `replaceable` lets a later stand-in take the name over; `replace` takes it over."""
        self.reply_delay = reply_delay
        self.daemon = None
        if address is None:
            self.daemon = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
            address = self.daemon.stdout.readline().decode().strip()
            if not address:
                raise RuntimeError("dbus-daemon printed no address")
        self.address = address
        self.calls = []
        self._cond = threading.Condition()
        self._serial = 0
        self._send_lock = threading.Lock()
        self._sock = _connect(self.address)
        self._buf = bytearray()
        self._call_bus("Hello")
        flags = 4 | (1 if replaceable else 0) | (2 if replace else 0)  # 4: do not queue
        self._call_bus("RequestName", "su", self._body_su(self.BUS_NAME, flags))
        self._owned = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        if not self._owned.wait(10):
            raise RuntimeError(f"could not own {self.BUS_NAME}")

    @staticmethod
    def _body_su(text, number):
        w = _Writer()
        w.string(text)
        w.u32(number)
        return bytes(w.buf)

    def _send(self, kind, fields, sig="", body=b""):
        with self._send_lock:
            self._serial += 1
            self._sock.sendall(_message(kind, self._serial, fields, sig, body))

    def _call_bus(self, member, sig="", body=b""):
        self._send(METHOD_CALL, [
            (PATH, "o", "/org/freedesktop/DBus"), (INTERFACE, "s", "org.freedesktop.DBus"),
            (MEMBER, "s", member), (DESTINATION, "s", "org.freedesktop.DBus")], sig, body)

    def signal(self, path, interface, member, sig, body):
        """Broadcasts a signal from the service."""
        self._send(SIGNAL, [(PATH, "o", path), (INTERFACE, "s", interface),
                            (MEMBER, "s", member)], sig, body)

    def record(self, call):
        with self._cond:
            self.calls.append(call)
            self._cond.notify_all()

    def handle(self, interface, member, body):
        """Answers a method call: (signature, body) of the reply, or None for "no such
        method". `body` is a reader at the start of the call's arguments."""
        raise NotImplementedError

    def _read_message(self):
        while True:
            if len(self._buf) >= 16:
                body_len, = struct.unpack_from("<I", self._buf, 4)
                fields_len, = struct.unpack_from("<I", self._buf, 12)
                header_len = 16 + fields_len + (-(16 + fields_len) % 8)
                if len(self._buf) >= header_len + body_len:
                    message = self._buf[:header_len + body_len]
                    del self._buf[:header_len + body_len]
                    return message, header_len
            chunk = self._sock.recv(65536)
            if not chunk:
                return None, 0
            self._buf += chunk

    def _serve(self):
        while True:
            try:
                message, header_len = self._read_message()
            except OSError:
                return
            if message is None:
                return
            kind, serial = message[1], struct.unpack_from("<I", message, 8)[0]
            reader = _Reader(message, 12)
            end = 16 + reader.u32()
            fields = {}
            while reader.pos < end:
                reader.align(8)
                code = reader.byte()
                fields[code] = reader.value(reader.signature())
            if (kind == SIGNAL and fields.get(MEMBER) == "NameAcquired"
                    and _Reader(message[header_len:]).string() == self.BUS_NAME):
                self._owned.set()
            if kind != METHOD_CALL:
                continue
            sender = fields.get(SENDER, "")
            # The body is read from offset 0 of its own, so that alignment counts from there.
            answer = self.handle(fields.get(INTERFACE), fields.get(MEMBER),
                                 _Reader(message[header_len:]))
            if answer is not None:
                sig, body = answer
                reply = (METHOD_RETURN, [(REPLY_SERIAL, "u", serial),
                                         (DESTINATION, "s", sender)], sig, body)
            else:
                w = _Writer()
                w.string("no such method")
                reply = (ERROR, [
                    (REPLY_SERIAL, "u", serial), (DESTINATION, "s", sender),
                    (ERROR_NAME, "s", "org.freedesktop.DBus.Error.UnknownMethod")],
                    "s", bytes(w.buf))
            if self.reply_delay > 0:
                threading.Timer(self.reply_delay, self._send_quietly, reply).start()
            else:
                self._send(*reply)

    def _send_quietly(self, *message):
        """A late answer: the bus may have been closed meanwhile."""
        try:
            self._send(*message)
        except OSError:
            pass

    def wait_calls(self, count, timeout, method=None):
        """The calls so far (only those of `method` when given), once there are `count`."""
        def chosen():
            return [c for c in self.calls if method is None or c.get("method") == method]
        with self._cond:
            self._cond.wait_for(lambda: len(chosen()) >= count, timeout)
            return chosen()

    def close(self):
        try:
            self._sock.close()
        finally:
            if self.daemon is not None:
                self._stop_daemon()

    def _stop_daemon(self):
        self.daemon.terminate()
        try:
            self.daemon.wait(10)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait(10)
        self.daemon.stdout.close()


class FileManagerStandIn(_BusStandIn):
    BUS_NAME = "org.freedesktop.FileManager1"

    def handle(self, interface, member, body):
        if interface != self.BUS_NAME or member != "ShowItems":
            return None
        uris = body.strings()
        startup_id = body.string()
        self.record({"uris": uris, "startup_id": startup_id})
        return "", b""


class _NotificationSignals:
    """The signals a notification service sends, from whichever connection this is."""

    BUS_NAME = "org.freedesktop.Notifications"
    PATH = "/org/freedesktop/Notifications"

    def clicked(self, notification, token=None):
        """What the desktop sends when the user clicks the notification's body."""
        if token is not None:
            w = _Writer()
            w.u32(notification)
            w.string(token)
            self.signal(self.PATH, self.BUS_NAME, "ActivationToken", "us", bytes(w.buf))
        w = _Writer()
        w.u32(notification)
        w.string("default")
        self.signal(self.PATH, self.BUS_NAME, "ActionInvoked", "us", bytes(w.buf))

    def closed(self, notification, reason=2):
        """NotificationClosed: 1 expired, 2 dismissed by the user, 3 closed by a call."""
        w = _Writer()
        w.u32(notification)
        w.u32(reason)
        self.signal(self.PATH, self.BUS_NAME, "NotificationClosed", "uu", bytes(w.buf))


class NotificationsStandIn(_NotificationSignals, _BusStandIn):
    """Records {"method": "Notify", "app_name", "replaces_id", "app_icon", "summary", "body",
    "actions", "hints", "expire_timeout", "id"} and {"method": "CloseNotification", "id"}."""

    CAPABILITIES = ["actions", "body", "body-markup"]

    def __init__(self, **options):
        self._next_id = 0
        super().__init__(**options)

    def handle(self, interface, member, body):
        if interface != self.BUS_NAME:
            return None
        w = _Writer()
        if member == "GetCapabilities":
            w.strings(self.CAPABILITIES)
            return "as", bytes(w.buf)
        if member == "GetServerInformation":
            for text in ("stand-in", "lumex e2e", "1", "1.2"):
                w.string(text)
            return "ssss", bytes(w.buf)
        if member == "Notify":
            call = {"method": "Notify", "app_name": body.string(), "replaces_id": body.u32(),
                    "app_icon": body.string(), "summary": body.string(), "body": body.string(),
                    "actions": body.strings(), "hints": body.string_hints(),
                    "expire_timeout": body.i32()}
            self._next_id += 1
            call["id"] = self._next_id
            self.record(call)
            w.u32(call["id"])
            return "u", bytes(w.buf)
        if member == "CloseNotification":
            notification = body.u32()
            self.record({"method": "CloseNotification", "id": notification})
            self.closed(notification, 3)
            return "", b""
        return None


class NotificationsSpoofer(_NotificationSignals):
    """Another program of the user on the same bus: it owns no name, yet broadcasts the
    notification service's signals with the service's path and interface."""

    def __init__(self, address):
        self._sock = _connect(address)
        self._serial = 0
        self._send(METHOD_CALL, [
            (PATH, "o", "/org/freedesktop/DBus"), (INTERFACE, "s", "org.freedesktop.DBus"),
            (MEMBER, "s", "Hello"), (DESTINATION, "s", "org.freedesktop.DBus")])

    def _send(self, kind, fields, sig="", body=b""):
        self._serial += 1
        self._sock.sendall(_message(kind, self._serial, fields, sig, body))

    def signal(self, path, interface, member, sig, body):
        self._send(SIGNAL, [(PATH, "o", path), (INTERFACE, "s", interface),
                            (MEMBER, "s", member)], sig, body)

    def close(self):
        self._sock.close()
