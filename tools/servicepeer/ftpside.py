"""The FTP side of the service peer: one login per roll, pictures stored byte
for byte, passive and active, with the faults a test can switch on."""
import logging
import time

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

# pyftpdlib logs every session unless the process has a logger of its own.
logging.basicConfig(level=logging.CRITICAL)


class RollAuthorizer(DummyAuthorizer):
    def __init__(self, peer):
        super().__init__()
        self.peer = peer

    def validate_authentication(self, username, password, handler):
        kinds = self.peer.switches.take("ftp-login")
        for kind in kinds:
            if kind.startswith("delay:"):
                time.sleep(int(kind[6:]) / 1000)
        if "refuse-login" in kinds:
            raise AuthenticationFailed("Login refused")
        super().validate_authentication(username, password, handler)


class CuttingDTPHandler(DTPHandler):
    """Drops the data connection after a switched number of bytes ("cut:"), or
    stops reading it there until the switch is taken away ("hold:")."""

    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        self.cut_after = None
        self.hold = None
        self.holding = False
        for kind in cmd_channel.server.peer.switches.take("ftp-data"):
            if kind.startswith("cut:"):
                self.cut_after = int(kind[4:])
            elif kind.startswith("hold:"):
                self.hold = kind

    def _held(self):
        peer = self.cmd_channel.server.peer
        if self.hold is None or self.tot_bytes_received < int(self.hold[5:]):
            return False
        if not peer.switches.has("ftp-data", self.hold):
            self.hold = None
            return False
        if not self.holding:
            self.holding = True
            peer.record(f"FTP-HOLD {self.tot_bytes_received}")
        # Each session has its own thread: waiting here holds this transfer alone.
        time.sleep(0.05)
        return True

    def handle_read(self):
        if self._held():
            return
        if self.cut_after is not None and self.tot_bytes_received >= self.cut_after:
            # Closed by us mid-way: the transfer did not finish, whatever the client sent.
            self.transfer_finished = False
            self._resp = ("426 Connection closed; transfer aborted.", lambda *_: None)
            self.close()
            return
        super().handle_read()

    # The base class binds its own handle_read to this name.
    handle_read_event = handle_read


class RollFTPHandler(FTPHandler):
    dtp_handler = CuttingDTPHandler
    auth_failed_timeout = 0.01
    permit_foreign_addresses = False

    def ftp_STOR(self, file, mode="w"):
        if "full" in self.server.peer.switches.take("ftp-store"):
            self.respond("451 Requested action aborted: no space left on the device.")
            return None
        return super().ftp_STOR(file, mode)

    def on_file_received(self, file):
        self.server.peer.record_upload(file)

    def on_incomplete_file_received(self, file):
        self.server.peer.record(f"STOR-INCOMPLETE {file}")


def make_ftp_server(peer, port=0):
    authorizer = RollAuthorizer(peer)
    handler = type("Handler", (RollFTPHandler,), {"authorizer": authorizer})
    server = ThreadedFTPServer(("127.0.0.1", port), handler)
    server.peer = peer
    return server, authorizer
