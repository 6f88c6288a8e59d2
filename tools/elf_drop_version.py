#!/usr/bin/env python3
"""Takes a C-library version that no symbol of a shared library needs any
more off the library's list of needed versions, so that an older C library
loads it.

patchelf --clear-symbol-version takes the version off the symbols but
leaves that list as it was, and the loader refuses a library whose list
names a version it lacks ("version `GLIBC_2.34' not found"); marked weak
instead, the entry is still reported on every start. Refuses when a symbol
still carries the version (dropping it would hide a real need), and when it
is the only version needed from its library (the loader reads at least one).

    usage: elf_drop_version.py LIBRARY VERSION...
"""
import struct
import sys

SHT_GNU_VERNEED = 0x6FFFFFFE
SHT_GNU_VERSYM = 0x6FFFFFFF


def sections(data):
    if data[:4] != b"\x7fELF" or data[5] != 1:
        raise SystemExit("not a little-endian ELF file")
    wide = data[4] == 2
    if wide:
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
        layout = "<IIQQQQIIQQ"
    else:
        shoff, = struct.unpack_from("<I", data, 0x20)
        shentsize, shnum = struct.unpack_from("<HH", data, 0x2E)
        layout = "<IIIIIIIIII"
    found = []
    for i in range(shnum):
        name, kind, _flags, _addr, offset, size, link, _info, _align, _entsize = \
            struct.unpack_from(layout, data, shoff + i * shentsize)
        found.append({"type": kind, "offset": offset, "size": size, "link": link})
    return found


def c_string(data, at):
    return data[at:data.index(b"\0", at)].decode()


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__.strip().splitlines()[-1].strip())
    path, wanted = sys.argv[1], set(sys.argv[2:])
    data = bytearray(open(path, "rb").read())
    table = sections(data)
    verneed = next((s for s in table if s["type"] == SHT_GNU_VERNEED), None)
    versym = next((s for s in table if s["type"] == SHT_GNU_VERSYM), None)
    if verneed is None or versym is None:
        raise SystemExit(f"{path}: no symbol versions")
    strings = table[verneed["link"]]["offset"]
    in_use = {v & 0x7FFF for v in struct.unpack_from(f"<{versym['size'] // 2}H", data, versym["offset"])}

    dropped = set()
    need = verneed["offset"]
    while True:
        _version, count, _file, aux_off, next_off = struct.unpack_from("<HHIII", data, need)
        # Each entry: its offset, name, version index, and offset to the next.
        entries = []
        aux = need + aux_off
        for _ in range(count):
            _hash, _flags, index, name_off, aux_next = struct.unpack_from("<IHHII", data, aux)
            entries.append((aux, c_string(data, strings + name_off), index, aux_next))
            aux += aux_next
        keep = [e for e in entries if e[1] not in wanted]
        for _at, name, index, _next in entries:
            if name in wanted and index in in_use:
                raise SystemExit(f"{path}: symbols still need {name}; clear their versions first")
        if len(keep) < len(entries):
            if not keep:
                raise SystemExit(f"{path}: {', '.join(e[1] for e in entries)} would leave no version of its library")
            # Relink the kept entries in their order; the dropped ones stay as unread bytes.
            struct.pack_into("<H", data, need + 2, len(keep))
            struct.pack_into("<I", data, need + 8, keep[0][0] - need)
            for (at, _name, _index, _next), (following, *_rest) in zip(keep, keep[1:] + [(None,)]):
                struct.pack_into("<I", data, at + 12, 0 if following is None else following - at)
            dropped.update(e[1] for e in entries if e[1] in wanted)
        if next_off == 0:
            break
        need += next_off
    missing = wanted - dropped
    if missing:
        raise SystemExit(f"{path}: needs no version {', '.join(sorted(missing))}")
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
