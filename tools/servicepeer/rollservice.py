"""The service's side of a roll, checked the way a strict service would check it.

Its rolls and the next roll number live in <store>/rolls.json, rewritten whole
after every change, so a service started again knows every roll it handed out:
it resumes them and never gives a stored roll's number again.
"""
import json
import os
import re
import secrets
import threading

GUID_RE = re.compile(r"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$")
PICTURE_RE = re.compile(r"^(\d+)_(\d\d)\.nvq$", re.IGNORECASE)


class Refusal(Exception):
    """A request the service refuses: a status code and its text."""

    def __init__(self, code, text):
        super().__init__(text)
        self.code, self.text = code, text


class Roll:
    def __init__(self, roll_id, guid, images, user, password):
        self.id, self.guid, self.images = roll_id, guid, images
        self.user, self.password = user, password
        self.header_confirmed = False
        self.confirmed = set()
        self.complete = False

    def record(self):
        return {"id": self.id, "guid": self.guid, "images": self.images, "user": self.user,
                "password": self.password, "header": self.header_confirmed,
                "confirmed": sorted(self.confirmed), "complete": self.complete}

    @staticmethod
    def of(record):
        roll = Roll(int(record["id"]), record["guid"], int(record["images"]), record["user"], record["password"])
        roll.header_confirmed = bool(record["header"])
        roll.confirmed = set(int(n) for n in record["confirmed"])
        roll.complete = bool(record["complete"])
        return roll

    def held(self):
        """Pictures the service holds: confirmed ones from 1 on without a gap."""
        n = 0
        while n + 1 in self.confirmed:
            n += 1
        return n


class RollService:
    def __init__(self, store, on_new_roll):
        self.store = store
        self.ftp_root = os.path.join(store, "ftp")
        self.header_root = os.path.join(store, "headers")
        os.makedirs(self.ftp_root, exist_ok=True)
        os.makedirs(self.header_root, exist_ok=True)
        self.rolls = {}
        self.next_id = 1001
        self.lock = threading.Lock()
        self.on_new_roll = on_new_roll
        self.state_path = os.path.join(store, "rolls.json")
        self._load()

    def _load(self):
        try:
            with open(self.state_path, encoding="utf-8") as f:
                data = json.load(f)
            for record in data.get("rolls", []):
                roll = Roll.of(record)
                self.rolls[roll.id] = roll
            self.next_id = max(self.next_id, int(data.get("next_id", 0)))
        except FileNotFoundError:
            pass
        # Whatever the record says, a number whose header or pictures are stored is taken.
        taken = [int(name) for name in os.listdir(self.ftp_root) if name.isdigit()]
        taken += [int(name[:-4]) for name in os.listdir(self.header_root)
                  if name.endswith(".txt") and name[:-4].isdigit()]
        self.next_id = max([self.next_id] + [n + 1 for n in taken] + [n + 1 for n in self.rolls])

    def _save(self):
        """Writes the rolls whole; the caller holds the lock."""
        data = {"next_id": self.next_id, "rolls": [roll.record() for roll in self.rolls.values()]}
        tmp = self.state_path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            # One string from the C encoder: json.dump writes piece by piece in
            # Python, whose cost grows with every roll the service ever held and
            # is paid by each roll request beside the FTP receiving.
            f.write(json.dumps(data))
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, self.state_path)

    def open_rolls(self):
        """The rolls still open, whose FTP logins a started service restores."""
        return [roll for roll in self.rolls.values() if not roll.complete]

    def _number(self, text, what):
        if text is None or not re.fullmatch(r"-?\d+", text):
            raise Refusal(2, f"Bad {what}")
        return int(text)

    def _roll(self, text):
        roll = self.rolls.get(self._number(text, "roll ID"))
        if roll is None:
            raise Refusal(3, "Unknown roll")
        return roll

    def start(self, guid, images):
        if guid is None or not GUID_RE.match(guid):
            raise Refusal(2, "Bad GUID")
        count = self._number(images, "image count")
        if not 1 <= count <= 99:
            raise Refusal(2, "Bad image count")
        with self.lock:
            roll = Roll(self.next_id, guid, count, f"roll{self.next_id}", secrets.token_hex(8))
            self.next_id += 1
            self.rolls[roll.id] = roll
            self._save()
        os.makedirs(self.folder(roll), exist_ok=True)
        self.on_new_roll(roll)
        return roll

    def resume(self, roll_id):
        roll = self._roll(roll_id)
        if roll.complete:
            raise Refusal(5, "Roll already complete")
        return roll

    def folder(self, roll):
        return os.path.join(self.ftp_root, str(roll.id))

    def header_path(self, roll):
        return os.path.join(self.header_root, f"{roll.id}.txt")

    def put_header(self, name, body):
        m = re.fullmatch(r"(\d+)\.txt", name)
        if not m:
            raise Refusal(404, "Not found")
        roll = self._roll(m.group(1))
        if roll.complete:
            raise Refusal(5, "Roll already complete")
        with open(self.header_path(roll), "wb") as f:
            f.write(body)

    def end_of_header(self, name, size):
        m = re.fullmatch(r"(\d+)\.txt", name or "", re.IGNORECASE)
        if not m:
            raise Refusal(2, "Bad header name")
        roll = self._roll(m.group(1))
        path = self.header_path(roll)
        if not os.path.exists(path) or os.path.getsize(path) != self._number(size, "size"):
            raise Refusal(4, "Header size does not match")
        with self.lock:
            roll.header_confirmed = True
            self._save()
        return roll

    def end_of_image(self, name, size):
        m = PICTURE_RE.match(name or "")
        if not m:
            raise Refusal(2, "Bad picture name")
        roll = self._roll(m.group(1))
        n = int(m.group(2))
        if not roll.header_confirmed:
            raise Refusal(6, "Header not confirmed")
        if not 1 <= n <= roll.images:
            raise Refusal(2, "Bad picture number")
        stored = self.picture_path(roll, n)
        if stored is None or os.path.getsize(stored) != self._number(size, "size"):
            raise Refusal(4, "Picture size does not match")
        with self.lock:
            roll.confirmed.add(n)
            self._save()
        return roll

    def picture_path(self, roll, n):
        """The stored picture n of the roll, its name compared ignoring case."""
        wanted = f"{roll.id}_{n:02d}.nvq"
        for entry in os.listdir(self.folder(roll)):
            if entry.lower() == wanted:
                return os.path.join(self.folder(roll), entry)
        return None

    def end_of_roll(self, roll_id):
        roll = self._roll(roll_id)
        if roll.complete:
            # A client whose first close lost its answer asks again; it is told the roll is in.
            raise Refusal(5, "Roll already complete")
        if not roll.header_confirmed or roll.held() != roll.images:
            raise Refusal(7, "Roll incomplete")
        with self.lock:
            roll.complete = True
            self._save()
        return roll
