"""The misbehaviour switches a test sets in <state>/switches.json.

    {"passive": "1",
     "faults": [{"on": "StartOfRoll.asp", "kind": "status:500", "times": 1}, ...]}

"on" names a request ("StartOfRoll.asp", "ContinueRoll.asp", "EndOfHeader.asp",
"EndOfImage.asp", "EndOfRoll.asp", "PUT", the upload control's "UpAuth"), "ftp",
"ftp-login" ("refuse-login", "delay:MS"), "ftp-store" ("full": 451 for the disk),
"ftp-data" ("cut:BYTES" drops the connection there, "hold:BYTES" stops reading
there until the fault is taken away; the log then holds "FTP-HOLD <bytes>"), "help" (every
help page and the manifest) or "help:<name>" (one of them). A roll request's
"drop" closes its connection unanswered, "lose-answer" does so once the request
was carried out. Help faults: "truncated", "delay:<ms>". A fault without "times"
stays until the file changes; with it, it is used up after that many requests.
"""
import json
import os
import threading

_lock = threading.Lock()


class Switches:
    def __init__(self, folder):
        self.path = os.path.join(folder, "switches.json")

    def _load(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def _store(self, data):
        tmp = self.path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(data, f)
        os.replace(tmp, self.path)

    def setting(self, name, default):
        with _lock:
            return str(self._load().get(name, default))

    def has(self, on, kind):
        """Whether a fault of this kind is still set for request `on`, using nothing up."""
        with _lock:
            return any(f.get("on") == on and str(f.get("kind", "")) == kind and f.get("times", 1) > 0
                       for f in self._load().get("faults", []))

    def take(self, on):
        """The kinds of the faults set for request `on`, using up counted ones."""
        with _lock:
            data = self._load()
            kinds, changed = [], False
            for fault in data.get("faults", []):
                if fault.get("on") != on:
                    continue
                times = fault.get("times")
                if times is not None:
                    if times <= 0:
                        continue
                    fault["times"] = times - 1
                    changed = True
                kinds.append(str(fault.get("kind", "")))
            if changed:
                self._store(data)
            return kinds
