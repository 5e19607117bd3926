#!/usr/bin/env python3
"""Makes the seed archives of the archive reader targets (fuzz/corpus/zip_directory,
fuzz/corpus/pkunzip_plain and fuzz/corpus/lha_reader) from small files: ZIP archives by
Info-ZIP zip, and for pkunzip's own extraction also ZIP archives put together by hand in shapes
no writer makes (members sharing their data, sizes that lie, a stub before the archive); LHA
archives by our lharc (level 1), and the LHA header levels lharc does not write (0 and 2) by
hand. Every seed stays under the fuzzers' input limit (4096 bytes), or libFuzzer would cut it
short.

    fuzz/make_archive_seeds.py BUILD_DIR     (BUILD_DIR/bin/lharc is used)
"""
import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent
MAX_SEED = 4096
STAMP = 1700000000  # every file's time, so that the seeds come out the same each run


def crc16(data: bytes) -> int:
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def le(value: int, size: int) -> bytes:
    return value.to_bytes(size, "little")


def dos_time(stamp: int) -> int:
    import time
    t = time.localtime(stamp)
    date = (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday
    return date << 16 | t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2


def level0(name: bytes, method: bytes, packed: bytes, data: bytes) -> bytes:
    """A level-0 header (MS-DOS, no extension) and its data."""
    body = (method + le(len(packed), 4) + le(len(data), 4) + le(dos_time(STAMP), 4) + b"\x20\x00" +
            bytes([len(name)]) + name + le(crc16(data), 2))
    return bytes([len(body), sum(body) & 0xFF]) + body + packed


def level2(directory: bytes, name: bytes, method: bytes, packed: bytes, data: bytes) -> bytes:
    """A level-2 header (Unix) with the name, the directory (0xFF separated) and a header CRC."""
    ext = [(0x01, name)]
    if directory:
        ext.append((0x02, directory.replace(b"/", b"\xff")))
    ext.append((0x50, le(0o100644, 2)))
    ext.append((0x00, b"\0\0"))  # the header CRC, filled in below
    size = 26 + sum(3 + len(d) for _, d in ext)
    head = (le(size, 2) + method + le(len(packed), 4) + le(len(data), 4) + le(STAMP, 4) + b"\x20\x02" +
            le(crc16(data), 2) + b"U")
    exts = b""
    for kind, d in ext:
        exts += le(3 + len(d), 2) + bytes([kind]) + d
    header = bytearray(head + exts + le(0, 2))
    crc_at = len(header) - 2 - 2
    header[crc_at:crc_at + 2] = le(crc16(bytes(header)), 2)
    return bytes(header) + packed


def lh5_members(archive: bytes):
    """(method, packed data, original size) of each member of a level-1 archive lharc made."""
    at, out = 0, []
    while at < len(archive) and archive[at] != 0:
        base = archive[at] + 2
        method = archive[at + 2:at + 7]
        packed_and_ext = int.from_bytes(archive[at + 7:at + 11], "little")
        original = int.from_bytes(archive[at + 11:at + 15], "little")
        ext_at, ext_total = at + base - 2, 0
        while True:
            n = int.from_bytes(archive[ext_at:ext_at + 2], "little")
            if n == 0:
                break
            ext_total += n
            ext_at += n
        data_at = at + base + ext_total
        packed = archive[data_at:data_at + packed_and_ext - ext_total]
        out.append((method, packed, original))
        at = data_at + len(packed)
    return out


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def write_tree(base: pathlib.Path, files):
    for rel, data in files.items():
        p = base / rel
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)
        os.utime(p, (STAMP, STAMP))


TEXT = b"Dear Sir, the budget for the year is enclosed. " * 8
LETTER = b"dear\n"
# Does not compress, so lharc stores it as -lh0-.
RANDOM = b"".join(hashlib.sha256(bytes([i])).digest() for i in range(10))


def zip_seeds(work: pathlib.Path):
    seeds = {}
    write_tree(work, {"LETTER.TXT": LETTER, "BUDGET.TXT": TEXT, "SUB/INNER.DAT": RANDOM})
    run(["zip", "-q", "-X", "-0", "stored.zip", "LETTER.TXT", "BUDGET.TXT"], work)
    run(["zip", "-q", "-9", "-r", "deflated.zip", "LETTER.TXT", "BUDGET.TXT", "SUB"], work)
    run(["zip", "-q", "-P", "secret", "scrambled.zip", "LETTER.TXT", "BUDGET.TXT"], work)
    run(["zip", "-q", "-fz", "zip64.zip", "LETTER.TXT"], work)
    subprocess.run(["zip", "-q", "-z", "commented.zip", "LETTER.TXT"], cwd=work, check=True,
                   input=b"a comment after the directory\n")
    write_tree(work, {"zeros.bin": bytes(3 * 1024 * 1024)})
    run(["zip", "-q", "-9", "bomb.zip", "zeros.bin"], work)
    for name in ["stored.zip", "deflated.zip", "scrambled.zip", "zip64.zip", "commented.zip", "bomb.zip"]:
        seeds[name] = (work / name).read_bytes()
    # The end record alone: an archive with no member.
    seeds["empty.zip"] = b"PK\x05\x06" + bytes(18)
    return seeds


def hand_zip(members, stub=b""):
    """A ZIP of (name, data, deflate, options) members; options may give 'data_of' (the index of
    an earlier member whose local header it points at), 'size' (the uncompressed size both
    headers give) and 'offset' (where the directory says its local header is)."""
    import zlib
    body, central, offsets = b"", b"", []
    for name, data, deflate, opts in members:
        if deflate:
            z = zlib.compressobj(9, zlib.DEFLATED, -15)
            packed = z.compress(data) + z.flush()
        else:
            packed = data
        method, crc = (8 if deflate else 0), zlib.crc32(data)
        size = opts.get("size", len(data))
        if "data_of" in opts:
            at = offsets[opts["data_of"]]
        else:
            at = len(body)
            body += (le(0x04034b50, 4) + le(20, 2) + le(0, 2) + le(method, 2) + le(dos_time(STAMP), 4) +
                     le(crc, 4) + le(len(packed), 4) + le(size, 4) + le(len(name), 2) + le(0, 2) + name + packed)
        offsets.append(at)
        central += (le(0x02014b50, 4) + le(20, 2) + le(20, 2) + le(0, 2) + le(method, 2) +
                    le(dos_time(STAMP), 4) + le(crc, 4) + le(len(packed), 4) + le(size, 4) + le(len(name), 2) +
                    le(0, 2) * 4 + le(0, 4) + le(opts.get("offset", at), 4) + name)
    count = len(members) & 0xFFFF
    end = (le(0x06054b50, 4) + le(0, 2) * 2 + le(count, 2) * 2 + le(len(central), 4) + le(len(body), 4) +
           le(0, 2))
    return stub + body + central + end


def plain_zip_seeds(work: pathlib.Path):
    seeds = zip_seeds(work)
    zeros = bytes(256 * 1024)
    first = (b"a.txt", LETTER, False, {})
    bomb = (b"z0.bin", zeros, True, {})
    seeds["hand.zip"] = hand_zip([first, (b"d/b.txt", TEXT, True, {}), (b"d/", b"", False, {})])
    seeds["overlap.zip"] = hand_zip([first, bomb, (b"z1.bin", zeros, True, {"data_of": 1}),
                                     (b"z2.bin", zeros, True, {"data_of": 1})])
    seeds["size_lies.zip"] = hand_zip([first, (b"big.bin", zeros, True, {"size": 100})])
    seeds["size_short.zip"] = hand_zip([first, (b"big.bin", TEXT, True, {"size": len(TEXT) + 7})])
    seeds["past_end.zip"] = hand_zip([first, (b"b.txt", TEXT, False, {"offset": 0x10000})])
    seeds["stub.zip"] = hand_zip([first, (b"d/b.txt", TEXT, True, {})], stub=b"MZ" + bytes(300))
    return seeds


def lha_seeds(work: pathlib.Path, lharc: str):
    seeds = {}
    long_name = "L" * 240 + ".TXT"  # past what the base header holds: an extended name header
    write_tree(work, {"LETTER.TXT": LETTER, "BUDGET.TXT": TEXT, "RANDOM.BIN": RANDOM,
                      long_name: LETTER})
    env = dict(os.environ)
    env.pop("TAZLE_COMMAND_LINE", None)
    env.pop("TAZLE_DRIVES", None)

    def lharc_a(archive, *masks):
        subprocess.run([lharc, "a", archive, *masks], cwd=work, check=True, env=env,
                       stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        return (work / archive).read_bytes()

    seeds["lh5.lzh"] = lharc_a("LH5.LZH", "LETTER.TXT", "BUDGET.TXT")
    seeds["lh0.lzh"] = lharc_a("LH0.LZH", "RANDOM.BIN")
    tree = work / "tree"
    write_tree(tree, {"TOP.TXT": LETTER, "SUB/DEEP/INNER.TXT": TEXT[:100]})
    subprocess.run([lharc, "a", "/r", "DIRS.LZH", "*.*"], cwd=tree, check=True, env=env,
                   stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    seeds["dirs.lzh"] = (tree / "DIRS.LZH").read_bytes()
    seeds["longname.lzh"] = lharc_a("LONG.LZH", long_name)
    write_tree(work, {"zeros.bin": bytes(8 * 1024 * 1024)})
    seeds["bomb.lzh"] = lharc_a("BOMB.LZH", "zeros.bin")
    # A small member before the bomb: the bomb's writes then do not end where the fuzzer's sink
    # does, and the one across its end is refused as a whole by some kernels.
    seeds["bomb_second.lzh"] = lharc_a("SECOND.LZH", "LETTER.TXT", "zeros.bin")
    # A self-extracting stub before the first header.
    seeds["stub.lzh"] = b"MZ" + bytes(62) + b"stub " * 20 + seeds["lh5.lzh"]

    (_, packed, original), = [m for m in lh5_members(seeds["lh5.lzh"]) if m[2] == len(TEXT)]
    seeds["level0.lzh"] = level0(b"LETTER.TXT", b"-lh0-", LETTER, LETTER) + level0(
        b"BUDGET.TXT", b"-lh5-", packed, TEXT) + b"\0"
    seeds["level2.lzh"] = level2(b"", b"LETTER.TXT", b"-lh0-", LETTER, LETTER) + level2(
        b"sub/deep/", b"BUDGET.TXT", b"-lh5-", packed, TEXT) + b"\0"
    # The end mark alone.
    seeds["empty.lzh"] = b"\0"
    return seeds


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lharc = str(pathlib.Path(sys.argv[1]).resolve() / "bin" / "lharc")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        for target, make in [("zip_directory", zip_seeds), ("pkunzip_plain", plain_zip_seeds),
                             ("lha_reader", lambda w: lha_seeds(w, lharc))]:
            work = tmp / target
            work.mkdir()
            out = ROOT / "corpus" / target
            out.mkdir(parents=True, exist_ok=True)
            for name, data in make(work).items():
                if len(data) > MAX_SEED:
                    sys.exit(f"{target}/{name}: {len(data)} bytes, more than a seed may hold")
                (out / name).write_bytes(data)
                print(f"{target}/{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
