"""The world's files: its log, the issued secrets, the kept state, the keys and
the served content with its terrain.
"""

import base64
import fcntl
import gzip
import hashlib
import json
import os
import re
import struct
import threading
import time

import orvek_wire

from .common import (CLIENT_CODE, CLIENT_VERSION, GENERATED, load_json, PACKAGE, PIXEL_RATIOS,
    RELEASE)


class WorldLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        self.file = os.fdopen(fd, "a", encoding="utf-8")

    def write(self, kind, **fields):
        entry = {"t": round(time.time(), 3), "kind": kind}
        entry.update(fields)
        with self.lock:
            self.file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.file.flush()


class IssuedSecrets:
    """The secrets the world hands out, kept in one private file (see
    --record-secrets); rewritten whole, through a temporary file, on each one."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.issued = {"cookies": [], "csrf": [], "tickets": []}
        self.save()

    def add(self, kind, value):
        with self.lock:
            self.issued[kind].append(value)
            self.save()

    def save(self):
        orvek_wire.private_file(self.path + ".next", json.dumps(self.issued), "w")
        os.replace(self.path + ".next", self.path)


class NoRecord:
    def add(self, kind, value):
        pass


class StateKeeper:
    """Writes the world's kept state to its file when it changed: the whole
    file through a temporary one, flushed to the disk, then renamed over it,
    so that a stop at any moment leaves the old state or the new one."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.written = None

    def save(self, world):
        with world.lock:
            text = json.dumps(world.kept(), ensure_ascii=False, sort_keys=True)
        with self.lock:
            if text == self.written:
                return
            temporary = self.path + ".next"
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(text)
                f.flush()
                os.fsync(f.fileno())
            os.replace(temporary, self.path)
            folder = os.open(os.path.dirname(self.path) or ".", os.O_RDONLY)
            try:
                os.fsync(folder)
            finally:
                os.close(folder)
            self.written = text


# ---------------------------------------------------------------------------
# Keys


def keys(folder):
    """The keys step: makes what is missing, never replaces what exists. Runs
    under a lock on the folder, so that worlds started at once share one set."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    fd = os.open(os.path.join(folder, ".lock"), os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        make_keys(folder)
    finally:
        os.close(fd)


def make_keys(folder):
    key = os.path.join(folder, "update.key")
    if not os.path.exists(key):
        orvek_wire.openssl(folder, "genpkey", "-algorithm", "RSA", "-pkeyopt",
                           "rsa_keygen_bits:3072", "-out", "update.key")
        os.chmod(key, 0o600)
    public = os.path.join(folder, "update-key.txt")
    if not os.path.exists(public):
        der = orvek_wire.openssl(folder, "pkey", "-in", "update.key", "-pubout", "-outform", "DER")
        orvek_wire.private_file(public, base64.b64encode(der).decode("ascii") + "\n", "w")
    if not all(os.path.exists(os.path.join(folder, n)) for n in ("ca.pem", "server.pem",
                                                                 "server.key")):
        orvek_wire.make_certificates(folder, ca_name="Orvek Local World CA", days="3650")


def sign(folder, payload):
    return orvek_wire.openssl(folder, "dgst", "-sha256", "-sign", "update.key", data=payload)


# ---------------------------------------------------------------------------
# Content: the signed manifest and the pack


class Content:
    def __init__(self, folder):
        self.files = {}  # resource path -> bytes: everything under generated/game-assets
        assets = os.path.join(GENERATED, "game-assets")
        for top, folders, names in os.walk(assets):
            folders.sort()
            for name in sorted(names):
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    self.files["/" + os.path.relpath(path, GENERATED)] = f.read()
        terrain = next(p for p in sorted(self.files) if re.fullmatch(
            r"/game-assets/world/terrain-[0-9a-f]{32}\.ovt\.gz", p))
        self.terrain_key = terrain[len("/game-assets/world/terrain-"):-len(".ovt.gz")]
        self.terrain_raw = gzip.decompress(self.files[terrain])
        objects = {}
        entries = {}
        for path, data in self.files.items():
            sha = hashlib.sha256(data).hexdigest()
            objects[sha] = data
            entries[path] = {"sha256": sha, "size": len(data)}
            if path in PIXEL_RATIOS:
                entries[path]["pixelRatio"] = PIXEL_RATIOS[path]
        self.pack = b"".join(objects[sha] for sha in sorted(objects))
        self.pack_sha = hashlib.sha256(self.pack).hexdigest()
        digest = hashlib.sha256(json.dumps(entries, sort_keys=True).encode()).hexdigest()
        sequence = self.sequence(folder, digest)
        payload = {
            "schema": 1, "package": PACKAGE, "sequence": sequence, "files": entries,
            "packs": {"full": {"sha256": self.pack_sha, "size": len(self.pack)}},
            "windows": {"code": CLIENT_CODE, "version": CLIENT_VERSION, "size": len(RELEASE),
                        "sha256": hashlib.sha256(RELEASE).hexdigest()},
        }
        raw = json.dumps(payload, separators=(",", ":")).encode("utf-8")
        self.manifest = json.dumps({
            "payload": base64.b64encode(raw).decode("ascii"),
            "signature": base64.b64encode(sign(folder, raw)).decode("ascii"),
        }).encode("utf-8")

    @staticmethod
    def sequence(folder, digest):
        """The manifest's sequence: raised only when the content digest changes."""
        path = os.path.join(folder, "manifest-sequence.json")
        try:
            record = load_json(path)
        except (OSError, ValueError):
            record = {"digest": "", "sequence": 0}
        if record.get("digest") != digest:
            record = {"digest": digest, "sequence": int(record.get("sequence", 0)) + 1}
            orvek_wire.private_file(path, json.dumps(record), "w")
        return record["sequence"]


def parse_terrain(raw):
    """{(floor, x, y): (navigable, blocked, door, roof)} from an "OVT1" file."""
    if raw[:4] != b"OVT1" or raw[4] != 8:
        raise ValueError("not a terrain file")
    pos = 6
    for _ in range(raw[5]):
        pos += 1 + raw[pos]
    pos += 1 + raw[pos]
    (count,) = struct.unpack_from("<i", raw, pos)
    pos += 4
    cells = {}
    for i in range(count):
        key, offset, _size = struct.unpack_from("<iii", raw, pos + 12 * i)
        key &= 0xFFFFFFFF
        floor, cy, cx = key >> 24, (key >> 12) & 0xFFF, key & 0xFFF
        nav, block, door = struct.unpack_from("<QQQ", raw, offset)
        roofs = {}
        for r in range(raw[offset + 24]):
            cell, roof = struct.unpack_from("<Bi", raw, offset + 25 + 5 * r)
            roofs[cell] = roof
        for c in range(64):
            if nav >> c & 1:
                cells[(floor, cx * 8 + c % 8, cy * 8 + c // 8)] = (
                    True, bool(block >> c & 1), bool(door >> c & 1), roofs.get(c, 0))
    return cells
