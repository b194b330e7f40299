#!/usr/bin/env python3
"""Converts a 24-bit xwd screen dump to PNG, optionally cut to a rectangle:
xwd_to_png.py IN.xwd OUT.png [X Y WIDTH HEIGHT]. Not part of the product."""
import struct
import sys
import zlib


def pixel_rows(dump, left, top, width, height):
    header = struct.unpack(">25I", dump[:100])
    header_size, byte_order, bytes_per_line, colours = header[0], header[7], header[12], header[19]
    start = header_size + colours * 12
    for y in range(top, top + height):
        line = dump[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        row = bytearray(b"\x00")  # PNG filter type: none
        for x in range(left, left + width):
            b0, b1, b2, b3 = line[x * 4:x * 4 + 4]
            row += bytes((b2, b1, b0) if byte_order == 0 else (b1, b2, b3))
        yield bytes(row)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    dump = open(sys.argv[1], "rb").read()
    width, height = struct.unpack(">2I", dump[16:24])
    left, top, width, height = [int(v) for v in sys.argv[3:7]] if len(sys.argv) > 3 else (0, 0, width, height)
    rows = b"".join(pixel_rows(dump, left, top, width, height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(sys.argv[2], "wb") as out:
        out.write(png)


main()
