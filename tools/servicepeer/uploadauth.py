"""The upload authorisation of the single-file upload control, on plain HTTP.

    GET /scripts/UpAuth.dll?GetAuth?P1=<e-mail>

answers a page holding, between two "ABBADABBAD00" markers, base64 of seven
"|"-separated fields enciphered (RC5-32/16, whole 8-byte blocks, the tail plain)
with the control's built-in key record: a word, a fresh base name, the FTP
host:port, a fresh folder, a fresh FTP account, and base64 of a fresh key
record for the file. The built-in record is the one the control ships
(resources/sendwell/authkey.b64). Switches on "UpAuth": "marker-once",
"fields:N", "key-changed", "key-words:N", "delay:MS".

What was issued is kept in STATE/sendwell/BASE.json (e-mail, folder, key
record); the upload lands in STATE/store/ftp/FOLDER/BASE.ztu. Run as a
program, it deciphers an upload with the record that was issued for it:

    uploadauth.py decipher STATE BASE      (the plain bytes on standard output)
"""
import base64
import json
import os
import secrets
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MARKER = "ABBADABBAD00"
ROUNDS = 16
BUILTIN_KEY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sendwell",
                           "authkey.b64")
MASK = 0xFFFFFFFF


def make_record(words, rounds=ROUNDS, count=None):
    """A key record: CRC (computed with the field as 0), rounds, word count, words."""
    count = len(words) if count is None else count
    body = struct.pack("<II", rounds, count) + struct.pack(f"<{len(words)}I", *words)
    crc = zlib.crc32(b"\0\0\0\0" + body) & MASK
    return struct.pack("<I", crc) + body


def table_of(record):
    rounds, count = struct.unpack_from("<II", record, 4)
    return rounds, list(struct.unpack_from(f"<{count}I", record, 12))


def _rotl(x, n):
    n &= 31
    return ((x << n) | (x >> (32 - n))) & MASK


def _rotr(x, n):
    n &= 31
    return ((x >> n) | (x << (32 - n))) & MASK


def encipher(record, data):
    rounds, s = table_of(record)
    out = bytearray(data)
    for at in range(0, len(data) - len(data) % 8, 8):
        a, b = struct.unpack_from("<II", out, at)
        a = (a + s[0]) & MASK
        b = (b + s[1]) & MASK
        for i in range(1, rounds + 1):
            a = (_rotl(a ^ b, b) + s[2 * i]) & MASK
            b = (_rotl(b ^ a, a) + s[2 * i + 1]) & MASK
        struct.pack_into("<II", out, at, a, b)
    return bytes(out)


def decipher(record, data):
    rounds, s = table_of(record)
    out = bytearray(data)
    for at in range(0, len(data) - len(data) % 8, 8):
        a, b = struct.unpack_from("<II", out, at)
        for i in range(rounds, 0, -1):
            b = _rotr((b - s[2 * i + 1]) & MASK, a) ^ a
            a = _rotr((a - s[2 * i]) & MASK, b) ^ b
        struct.pack_into("<II", out, at, (a - s[0]) & MASK, (b - s[1]) & MASK)
    return bytes(out)


def builtin_record():
    with open(BUILTIN_KEY, encoding="ascii") as f:
        return base64.b64decode(f.read().strip())


class UploadAuth:
    """Issues authorisations and keeps what it issued under STATE/sendwell."""

    def __init__(self, peer):
        self.peer = peer
        self.folder = os.path.join(peer.state, "sendwell")
        os.makedirs(self.folder, exist_ok=True)
        self.lock = threading.Lock()
        self.serial = 0

    def issue(self, email, kinds):
        with self.lock:
            self.serial += 1
            n = self.serial
        base = f"up{n:04d}{secrets.token_hex(3)}"
        folder = f"sendwell{n}"
        os.makedirs(os.path.join(self.peer.rolls.ftp_root, folder), exist_ok=True)
        user, password = f"sw{n}", secrets.token_urlsafe(9)
        self.peer.authorizer.add_user(user, password, self.peer.rolls.ftp_root, perm="elwd")
        words = [secrets.randbits(32) for _ in range(2 * ROUNDS + 2)]
        record = make_record(words)
        for kind in kinds:
            if kind == "key-changed":
                record = record[:40] + bytes([record[40] ^ 1]) + record[41:]
            elif kind.startswith("key-words:"):
                record = make_record(words, count=int(kind[10:]))
        issued = {"email": email, "folder": folder, "key": base64.b64encode(record).decode()}
        with open(os.path.join(self.folder, base + ".json"), "w", encoding="utf-8") as f:
            json.dump(issued, f, ensure_ascii=False)
        fields = ["OK", base, f"127.0.0.1:{self.peer.ftp_port}", "/" + folder, user, password,
                  base64.b64encode(record).decode()]
        for kind in kinds:
            if kind.startswith("fields:"):
                fields = fields[:int(kind[7:])]
        payload = base64.b64encode(encipher(builtin_record(), "|".join(fields).encode())).decode()
        markers = 1 if "marker-once" in kinds else 2
        page = "<html><body>Authorised\r\n" + MARKER + payload + (MARKER if markers == 2 else "") + "\r\n</body></html>"
        return page.encode("latin-1")


class AuthHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "ZentovaServicePeer/1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        peer = self.server.peer
        peer.record(f"HTTP GET {self.path}")
        path, _, query = self.path.partition("?")
        if path != "/scripts/UpAuth.dll" or not query.startswith("GetAuth?P1="):
            self._send(404, b"Not found")
            return
        email = urllib.parse.unquote(query[len("GetAuth?P1="):])
        kinds = peer.switches.take("UpAuth")
        for kind in kinds:
            if kind.startswith("delay:"):
                time.sleep(int(kind[6:]) / 1000)
        self._send(200, self.server.auth.issue(email, kinds))

    def _send(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def make_http_server(peer, port=0):
    server = ThreadingHTTPServer(("127.0.0.1", port), AuthHandler)
    server.daemon_threads = True
    server.peer = peer
    server.auth = UploadAuth(peer)
    return server


def main(argv):
    if len(argv) != 4 or argv[1] != "decipher":
        sys.stderr.write(__doc__)
        return 2
    with open(os.path.join(argv[2], "sendwell", argv[3] + ".json"), encoding="utf-8") as f:
        issued = json.load(f)
    with open(os.path.join(argv[2], "store", "ftp", issued["folder"], argv[3] + ".ztu"), "rb") as f:
        data = f.read()
    sys.stdout.buffer.write(decipher(base64.b64decode(issued["key"]), data))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
