"""A stand-in for the desktop's file manager on a private D-Bus session bus.

Owns org.freedesktop.FileManager1 and records every ShowItems(as uris, s startup_id) call it
receives, answering each with an empty reply. Speaks the D-Bus wire protocol itself (little
endian, EXTERNAL authentication), so it needs nothing beyond the Python standard library.
"""

import os
import socket
import struct
import subprocess
import threading

BUS_NAME = "org.freedesktop.FileManager1"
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


class FileManagerStandIn:
    """A private session bus (dbus-daemon) with the stand-in file manager on it."""

    def __init__(self):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon printed no address")
        self.calls = []
        self._cond = threading.Condition()
        self._serial = 0
        self._sock = _connect(self.address)
        self._buf = bytearray()
        self._call_bus("Hello")
        self._call_bus("RequestName", "su", self._body_su(BUS_NAME, 4))
        self._owned = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        if not self._owned.wait(10):
            raise RuntimeError(f"could not own {BUS_NAME}")

    @staticmethod
    def _body_su(text, number):
        w = _Writer()
        w.string(text)
        w.u32(number)
        return bytes(w.buf)

    def _next_serial(self):
        self._serial += 1
        return self._serial

    def _call_bus(self, member, sig="", body=b""):
        self._sock.sendall(_message(METHOD_CALL, self._next_serial(), [
            (PATH, "o", "/org/freedesktop/DBus"), (INTERFACE, "s", "org.freedesktop.DBus"),
            (MEMBER, "s", member), (DESTINATION, "s", "org.freedesktop.DBus")], sig, body))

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
            message, header_len = self._read_message()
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
            if kind == SIGNAL and fields.get(MEMBER) == "NameAcquired":
                self._owned.set()
            if kind != METHOD_CALL:
                continue
            sender = fields.get(SENDER, "")
            if fields.get(INTERFACE) == BUS_NAME and fields.get(MEMBER) == "ShowItems":
                body = _Reader(message, header_len)
                array_len = body.u32()
                array_end = body.pos + array_len
                uris = []
                while body.pos < array_end:
                    uris.append(body.string())
                startup_id = body.string()
                with self._cond:
                    self.calls.append({"uris": uris, "startup_id": startup_id})
                    self._cond.notify_all()
                reply = _message(METHOD_RETURN, self._next_serial(),
                                 [(REPLY_SERIAL, "u", serial), (DESTINATION, "s", sender)])
            else:
                w = _Writer()
                w.string("no such method")
                reply = _message(ERROR, self._next_serial(), [
                    (REPLY_SERIAL, "u", serial), (DESTINATION, "s", sender),
                    (ERROR_NAME, "s", "org.freedesktop.DBus.Error.UnknownMethod")],
                    "s", bytes(w.buf))
            self._sock.sendall(reply)

    def wait_calls(self, count, timeout):
        with self._cond:
            self._cond.wait_for(lambda: len(self.calls) >= count, timeout)
            return list(self.calls)

    def close(self):
        try:
            self._sock.close()
        finally:
            self.daemon.terminate()
            try:
                self.daemon.wait(10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait(10)
            self.daemon.stdout.close()
