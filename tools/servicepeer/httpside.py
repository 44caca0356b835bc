"""The HTTPS side of the service peer: the roll requests, the header PUT and the
help pages, with the reply faults a test can switch on."""
import os
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from rollservice import Refusal

ASP_DEBUG_COMMENT = b'<!--METADATA TYPE="ASP_DEBUG_INFO"\r\n-->\r\n'
ROLL_REQUESTS = ("StartOfRoll.asp", "ContinueRoll.asp", "EndOfHeader.asp", "EndOfImage.asp", "EndOfRoll.asp")


def reply_document(element, fields, kinds):
    """The XML reply, bent by the fault kinds."""
    fields = list(fields)
    for kind in kinds:
        if kind == "version":
            fields = [(k, "2.0" if k == "Version" else v) for k, v in fields]
        elif kind in ("code-text", "code-notext"):
            fields = [(k, v) for k, v in fields if k not in ("StatusCode", "StatusString")]
            fields.insert(1, ("StatusCode", "12"))
            if kind == "code-text":
                fields.insert(2, ("StatusString", "Roll refused by the service"))
        elif kind.startswith("missing:"):
            fields = [(k, v) for k, v in fields if k != kind[8:]]
        elif kind.startswith("empty:"):
            fields = [(k, "" if k == kind[6:] else v) for k, v in fields]
        elif kind.startswith("set:"):
            name, _, value = kind[4:].partition("=")
            fields = [(k, v) for k, v in fields if k != name] + [(name, value)]
    body = f"<{element}>\r\n" + "".join(f"  <{k}>{v}</{k}>\r\n" for k, v in fields) + f"</{element}>\r\n"
    if "noprolog" not in kinds:
        body = '<?xml version="1.0"?>\r\n' + body
    data = body.encode("latin-1")
    if "debug-comment" in kinds:
        data = ASP_DEBUG_COMMENT + data
    return data


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes; without this each reply waits for a delayed ACK.
    disable_nagle_algorithm = True
    server_version = "ZentovaServicePeer/1"

    def log_message(self, fmt, *args):
        pass

    @property
    def peer(self):
        return self.server.peer

    def _send(self, status, body=b"", headers=(), declared_length=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/xml" if body.startswith(b"<") else "text/plain")
        self.send_header("Content-Length", str(len(body) if declared_length is None else declared_length))
        self.end_headers()
        self.wfile.write(body)
        if declared_length is not None:
            self.close_connection = True

    def _own_address(self, path):
        return f"https://127.0.0.1:{self.server.server_address[1]}{path}"

    def _redirect(self, kind):
        """Answers a redirect fault; False when kind is none."""
        if kind.startswith("redirect:"):
            self._send(int(kind[9:]), headers=[("Location", self._own_address(self.path))])
        elif kind == "redirect-http":
            self._send(302, headers=[("Location", f"http://127.0.0.1:{self.server.server_address[1]}{self.path}")])
        elif kind == "redirect-none":
            self._send(302)
        elif kind == "redirect-bad":
            self._send(302, headers=[("Location", "https://[127.0.0.1/uploader")])
        elif kind == "redirect-twice":
            target = urllib.parse.quote(self._own_address(self.path), safe="")
            self._send(302, headers=[("Location", self._own_address(f"/bounce?to={target}"))])
        else:
            return False
        return True

    def do_GET(self):
        self.peer.record(f"GET {self.path}")
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/bounce":
            self._send(302, headers=[("Location", query.get("to", "/"))])
            return
        if url.path.startswith("/ZTUploader/ver21/"):
            self._help_page(url.path[len("/ZTUploader/ver21/"):])
            return
        name = url.path[len("/uploader/"):] if url.path.startswith("/uploader/") else ""
        if name not in ROLL_REQUESTS:
            self._send(404, b"Not found")
            return
        kinds = self.peer.switches.take(name)
        for kind in kinds:
            if kind.startswith("delay:"):
                time.sleep(int(kind[6:]) / 1000)
        for kind in kinds:
            if kind == "drop":
                # No answer at all: the connection closes as if the service had gone.
                self.close_connection = True
                return
            if self._redirect(kind):
                return
            if kind.startswith("status:"):
                self._send(int(kind[7:]), b"<html><body>The service is unwell</body></html>")
                return
        element = name[:-4] + "Response"
        fields = [("Version", "1.0"), ("StatusCode", "0")]
        try:
            fields += self.peer.answer(name, query, kinds)
        except Refusal as refusal:
            fields = [("Version", "1.0"), ("StatusCode", str(refusal.code)), ("StatusString", refusal.text)]
        if "lose-answer" in kinds:
            # Done, but the answer never arrives.
            self.close_connection = True
            return
        body = reply_document(element, fields, kinds)
        if "truncated" in kinds:
            cut = body.index(b"<StatusCode>")
            self._send(200, body[:cut], declared_length=len(body))
            return
        self._send(200, body)

    def do_PUT(self):
        self.peer.record(f"PUT {self.path}")
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        kinds = self.peer.switches.take("PUT")
        if any(k.startswith("status:") for k in kinds):
            self._send(500, b"Not stored")
            return
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/headers/"):
            self._send(404, b"Not found")
            return
        try:
            self.peer.rolls.put_header(path[len("/headers/"):], body)
        except Refusal as refusal:
            self._send(404, refusal.text.encode())
            return
        self._send(201)

    def _help_page(self, name):
        folder = os.path.join(self.peer.state, "help")
        path = os.path.join(folder, name)
        kinds = self.peer.switches.take("help") + self.peer.switches.take(f"help:{name}")
        for kind in kinds:
            if kind.startswith("delay:"):
                time.sleep(int(kind[6:]) / 1000)
        if "/" in name or name in ("", ".", "..") or not os.path.isfile(path):
            self._send(404, b"Not found")
            return
        with open(path, "rb") as f:
            body = f.read()
        if "truncated" in kinds:
            # The page breaks off halfway: the connection closes short of the declared length.
            self._send(200, body[:len(body) // 2], declared_length=len(body))
            return
        self._send(200, body)


def make_https_server(peer, context, port=0):
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.peer = peer
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server
