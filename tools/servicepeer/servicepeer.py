#!/usr/bin/env python3
"""The local stand-in of the photo service, on 127.0.0.1, for tests and ./run.

    servicepeer.py --state DIR [--time-limit SECONDS] [--parent PID]

Like the real service it is always the same service: its certificate authority
(DIR/ca.pem), its rolls and roll numbers (DIR/store) and its ports are kept in
DIR, so a peer started again answers for the rolls it handed out before, at the
address it had whenever those ports are free. It serves HTTPS, FTP and plain
HTTP (the upload control's authorisation, uploadauth.py) and then writes
DIR/ports ("https=N", "ftp=N", "http=N", "ca=PATH", "pid=N" lines; the file
appears whole, and it belongs to a running peer while that pid lives). Help
pages are served from DIR/help (an empty "manifest.txt" is made when none is
there), uploads land in DIR/store, every request is recorded in
DIR/requests.log, and DIR/switches.json makes it misbehave (switches.py). Stops
on SIGTERM or SIGINT, after the time limit (0: none), or once the parent
process (when given) is gone.
"""
import argparse
import os
import signal
import ssl
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from certs import make_test_authority  # noqa: E402
from ftpside import make_ftp_server  # noqa: E402
from httpside import make_https_server  # noqa: E402
from rollservice import RollService  # noqa: E402
from switches import Switches  # noqa: E402
from uploadauth import make_http_server  # noqa: E402


class Peer:
    def __init__(self, state):
        self.state = state
        self.switches = Switches(state)
        self.rolls = RollService(os.path.join(state, "store"), self.add_login)
        self.log_lock = threading.Lock()
        self.https_port = self.ftp_port = 0
        self.authorizer = None

    def record(self, line):
        with self.log_lock:
            with open(os.path.join(self.state, "requests.log"), "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def record_upload(self, path):
        rel = os.path.relpath(path, self.rolls.ftp_root)
        self.record(f"STOR {rel} {os.path.getsize(path)}")

    def add_login(self, roll):
        self.authorizer.add_user(roll.user, roll.password, self.rolls.ftp_root, perm="elw")

    def _transfer_fields(self, roll, kinds):
        folder = f"/{roll.id}-missing" if "refuse-folder" in kinds else f"/{roll.id}"
        return [("FTPAddress", f"ftp://127.0.0.1:{self.ftp_port}{folder}"),
                ("User", roll.user), ("Password", roll.password),
                ("PassiveMode", self.switches.setting("passive", "1")),
                ("HTTPAddress", f"https://127.0.0.1:{self.https_port}/headers")]

    def answer(self, name, query, kinds):
        """The fields after Version and StatusCode of a successful reply."""
        if name == "StartOfRoll.asp":
            roll = self.rolls.start(query.get("Guid"), query.get("Images"))
            return [("ID", str(roll.id))] + self._transfer_fields(roll, kinds)
        if name == "ContinueRoll.asp":
            roll = self.rolls.resume(query.get("ID"))
            return [("ImageNumber", str(roll.held()))] + self._transfer_fields(roll, kinds)
        if name == "EndOfHeader.asp":
            self.rolls.end_of_header(query.get("File"), query.get("Size"))
        elif name == "EndOfImage.asp":
            self.rolls.end_of_image(query.get("File"), query.get("Size"))
        else:
            self.rolls.end_of_roll(query.get("ID"))
        return []


def watch_parent(pid, stop):
    """Sets stop once the process that started the peer has gone."""
    while not stop.wait(0.5):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            stop.set()
        except PermissionError:
            pass


def kept_ports(state):
    """The ports the peer had last time, from its ports file; empty when none."""
    try:
        with open(os.path.join(state, "ports"), encoding="utf-8") as f:
            pairs = dict(line.split("=", 1) for line in f.read().split())
        return {key: int(pairs[key]) for key in ("https", "ftp", "http") if pairs.get(key, "").isdigit()}
    except (OSError, ValueError):
        return {}


def on_port(make, port):
    """A server made on the kept port when it is free, else on a free one."""
    if port:
        try:
            return make(port)
        except OSError:
            pass
    return make(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state", required=True)
    parser.add_argument("--time-limit", type=float, default=600)
    parser.add_argument("--parent", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.state, exist_ok=True)
    # A service always lists its help pages; until someone seeds them, none.
    help_folder = os.path.join(args.state, "help")
    os.makedirs(help_folder, exist_ok=True)
    if not os.path.exists(os.path.join(help_folder, "manifest.txt")):
        open(os.path.join(help_folder, "manifest.txt"), "wb").close()

    peer = Peer(args.state)
    paths = make_test_authority(args.state)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(paths["server.pem"], paths["server.key"])

    kept = kept_ports(args.state)
    ftp, peer.authorizer = on_port(lambda port: make_ftp_server(peer, port), kept.get("ftp"))
    https = on_port(lambda port: make_https_server(peer, context, port), kept.get("https"))
    http = on_port(lambda port: make_http_server(peer, port), kept.get("http"))
    # Rolls handed out before this start go on with their own logins.
    for roll in peer.rolls.open_rolls():
        peer.add_login(roll)
    peer.ftp_port = ftp.address[1]
    peer.https_port = https.server_address[1]

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    threads = [threading.Thread(target=https.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True),
               threading.Thread(target=ftp.serve_forever, kwargs={"timeout": 0.1, "handle_exit": False},
                                daemon=True),
               threading.Thread(target=http.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)]
    for t in threads:
        t.start()

    ports = os.path.join(args.state, "ports")
    with open(ports + ".tmp", "w", encoding="utf-8") as f:
        f.write(f"https={peer.https_port}\nftp={peer.ftp_port}\nhttp={http.server_address[1]}\n"
                f"ca={paths['ca.pem']}\npid={os.getpid()}\n")
    os.replace(ports + ".tmp", ports)

    if args.parent:
        threading.Thread(target=watch_parent, args=(args.parent, stop), daemon=True).start()
    stop.wait(args.time_limit or None)
    https.shutdown()
    http.shutdown()
    ftp.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
