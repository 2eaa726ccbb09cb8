#!/usr/bin/python3
"""A second reader of Tessera's gtk and qel files, checked on the published
vectors.

Written from docs/formats.md alone, in Python with nothing but its standard
library: TEA and RC4 are a few lines each, MD5 is hashlib's. For every gtk
file of vectors/manifest.json it reads the table (or refuses it) as that
page says and compares with the manifest; for every sealed qel file it forms
the sealing key, deciphers the file, checks both digests and compares every
value; for every tessera-open case it judges the qel file itself and must
reach tessera-open's verdict.

    read_vectors.py VECTORS_DIR [--primitives DIR]

With --primitives, TEA and RC4 are first held to the public vectors in DIR
(tests/vectors: tea.txt, rc4.txt), so that a reader agreeing with the set
agrees with the published algorithms too.
"""

import argparse
import hashlib
import json
import os
import sys

MASK = 0xFFFFFFFF
DELTA = 0x9E3779B9
HEADER_END = 40  # 8 leading bytes and the 32-byte header record
SLOT_SIZE = 64
MOST_ENTRIES = 4098


def le32(data, offset):
    return int.from_bytes(data[offset:offset + 4], "little")


def tea_key(key_bytes):
    """k0..k3, each 4 key bytes read little-endian."""
    return [le32(key_bytes, 4 * n) for n in range(4)]


def tea_decipher(y, z, k):
    total = (32 * DELTA) & MASK  # 0xC6EF3720
    for _ in range(32):
        z = (z - ((((y << 4) & MASK) + k[2]) ^ (y + total) ^ ((y >> 5) + k[3]))) & MASK
        y = (y - ((((z << 4) & MASK) + k[0]) ^ (z + total) ^ ((z >> 5) + k[1]))) & MASK
        total = (total - DELTA) & MASK
    return y, z


def decipher_record(record, key_words):
    """The clear 32 bytes of an enciphered record: byte 4k + i is byte k of
    deciphered block i."""
    blocks = []
    for i in range(4):
        y, z = tea_decipher(le32(record, 8 * i), le32(record, 8 * i + 4), key_words)
        blocks.append(y.to_bytes(4, "little") + z.to_bytes(4, "little"))
    return bytes(blocks[i][k] for k in range(8) for i in range(4))


def record_word(clear, n):
    return le32(clear, 4 * n)


def read_table(data, key_words):
    """(entry_count, entries, refusal): entry_count is None without a whole
    header; entries is a list of (kind, key), or None with refusal, the
    message format that refuses the table."""
    if len(data) < HEADER_END:
        return None, None, "Couldn't read %s\n"
    entry_count = record_word(decipher_record(data[8:40], key_words), 5)
    if entry_count > MOST_ENTRIES:
        return entry_count, None, "Too many entries in %s\n"
    table = len(data) - SLOT_SIZE * entry_count
    if table < 0:
        return entry_count, None, "Couldn't seek in %s\n"
    entries = []
    for n in range(entry_count):
        slot = table + SLOT_SIZE * n
        clear = decipher_record(data[slot:slot + 32], key_words)
        kind = record_word(clear, 0)
        entries.append((kind, record_word(clear, 3 if kind == 1 else 1)))
    return entry_count, entries, None


def rc4(key, data):
    perm = list(range(256))
    j = 0
    for i in range(256):
        j = (j + perm[i] + key[i % len(key)]) & 255
        perm[i], perm[j] = perm[j], perm[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 255
        j = (j + perm[i]) & 255
        perm[i], perm[j] = perm[j], perm[i]
        out[n] = byte ^ perm[(perm[i] + perm[j]) & 255]
    return bytes(out)


def entry_digest(entries):
    return hashlib.md5(b"".join(key.to_bytes(4, "little") for _, key in entries)).digest()


def open_qel(qel, entries, key_prefix):
    """(verdict, clear): verdict is None when the file opens, else the
    message format of the first check it fails."""
    digest = entry_digest(entries)
    if len(qel) != 32 + 4 * len(entries):
        return "Incorrect size of %s\n", None
    clear = rc4(key_prefix + digest, qel)
    if clear[:16] != digest:
        return "Sealed for another table or key: %s\n", clear
    if clear[16:32] != hashlib.md5(clear[32:]).digest():
        return "Values don't match their digest in %s\n", clear
    return None, clear


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, holds, what):
        if holds:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED " + what)


def check_primitives(directory, checks):
    with open(os.path.join(directory, "tea.txt"), encoding="ascii") as lines:
        for line in lines:
            fields = dict(f.split("=", 1) for f in line.split() if "=" in f)
            if "cipher_le" not in fields:
                continue
            k = tea_key(bytes.fromhex(fields["key_le"]))
            cipher = bytes.fromhex(fields["cipher_le"])
            y, z = tea_decipher(le32(cipher, 0), le32(cipher, 4), k)
            plain = y.to_bytes(4, "little") + z.to_bytes(4, "little")
            checks.expect(plain.hex() == fields["plain_le"], "TEA: " + line.strip())
    with open(os.path.join(directory, "rc4.txt"), encoding="ascii") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            fields = dict(f.split("=", 1) for f in line.split())
            offset = int(fields["offset"])
            stream = rc4(bytes.fromhex(fields["key"]), bytes(offset + 16))
            checks.expect(stream[offset:].hex() == fields["out"], "RC4: " + line.strip())


def check_vectors(directory, checks):
    with open(os.path.join(directory, "manifest.json"), encoding="utf-8") as file:
        manifest = json.load(file)

    def read(name):
        with open(os.path.join(directory, name), "rb") as file:
            return file.read()

    k = tea_key(bytes.fromhex(manifest["keys"]["record_key"]))
    key_prefix = bytes.fromhex(manifest["keys"]["key_prefix"])

    tables = {}
    for table in manifest["tables"]:
        name = table["file"]
        data = read(name)
        checks.expect(len(data) == table["size"], name + ": size")
        entry_count, entries, refusal = read_table(data, k)
        checks.expect(entry_count == table["entry_count"],
                      "%s: entry_count %s, the manifest says %s"
                      % (name, entry_count, table["entry_count"]))
        refused = refusal % name if refusal else None
        checks.expect(refused == table["refused"],
                      "%s: refused with %r, the manifest says %r"
                      % (name, refused, table["refused"]))
        listed = table["entries"]
        if listed is not None:
            listed = [(kind, int(key, 16)) for kind, key in listed]
        checks.expect(entries == listed, name + ": the entries differ from the manifest's")
        tables[name] = entries

    for case in manifest["seal"]:
        if case["qel"] is None:
            continue
        name = case["name"]
        entries = tables[case["args"][0]]
        if entries is None:
            checks.expect(False, name + ": its table is refused")
            continue
        verdict, clear = open_qel(read(case["qel"]), entries, key_prefix)
        checks.expect(verdict is None, "%s: the qel file is refused: %s" % (name, verdict))
        if verdict is not None:
            continue
        checks.expect(clear[:16].hex() == case["entry_digest"], name + ": entry_digest")
        checks.expect(clear[16:32].hex() == case["value_digest"], name + ": value_digest")
        values = ["%08x" % le32(clear, offset) for offset in range(32, len(clear), 4)]
        checks.expect(values == case["values"], name + ": the values differ from the manifest's")

    for case in manifest["open"]:
        gtk, qel = case["args"]
        if tables[gtk] is None:
            checks.expect(False, case["name"] + ": its table is refused")
            continue
        verdict, _ = open_qel(read(qel), tables[gtk], key_prefix)
        refused = verdict % qel if verdict else None
        expected = case["stdout"] if case["status"] != 0 else None
        checks.expect(refused == expected,
                      "%s: %r where tessera-open prints %r" % (case["name"], refused, expected))
    return len(manifest["tables"]), len(manifest["seal"]), len(manifest["open"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vectors")
    parser.add_argument("--primitives", help="the public TEA and RC4 vectors (tests/vectors)")
    arguments = parser.parse_args()
    checks = Checks()
    if arguments.primitives:
        check_primitives(arguments.primitives, checks)
    counts = check_vectors(arguments.vectors, checks)
    print("second reader: %d tables, %d Tessera runs, %d tessera-open runs" % counts)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
