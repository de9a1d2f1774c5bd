#!/usr/bin/env python3
"""Writes large-picture files that are small or sparse on disk into the folder given
(default: the current one): pictures at the pixel limit that a decoder must not need
much more memory than the picture for. They are too big for the repository; the peak
memory and time of `quorvmini-cli convert FILE OUT.bmp` on each is measured by hand.
Needs cjpeg (libjpeg-turbo-progs) for the JPEG."""
import os
import struct
import subprocess
import sys
import zlib

SIDE = 16384
SIG = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def adam7_rows(width, height, bits_per_pixel):
    """(pass row count, bytes of a pass row without its filter byte) of the 7 passes."""
    for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                           (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
        cols = (width - x0 + dx - 1) // dx
        rows = (height - y0 + dy - 1) // dy
        if cols and rows:
            yield rows, (cols * bits_per_pixel + 7) // 8


def interlaced_png(path, depth, colour, bits_per_pixel, extra=b""):
    """An all-zero interlaced picture of SIDE x SIDE."""
    z = zlib.compressobj(9)
    data = []
    for rows, row_bytes in adam7_rows(SIDE, SIDE, bits_per_pixel):
        row = bytes(1 + row_bytes)
        for _ in range(rows):
            data.append(z.compress(row))
    data.append(z.flush())
    head = struct.pack(">IIBBBBB", SIDE, SIDE, depth, colour, 0, 0, 1)
    with open(path, "wb") as f:
        f.write(SIG + chunk(b"IHDR", head) + extra + chunk(b"IDAT", b"".join(data)))
        f.write(chunk(b"IEND", b""))


def progressive_grey_jpeg(path):
    pgm = path + ".pgm"
    with open(pgm, "wb") as f:
        f.write(b"P5 %d %d 255\n" % (SIDE, SIDE))
        f.truncate(f.tell() + SIDE * SIDE)
    subprocess.run(["cjpeg", "-grayscale", "-progressive", "-outfile", path, pgm], check=True)
    os.remove(pgm)


def sparse_bmp(path, bits):
    row = (SIDE * bits + 31) // 32 * 4
    head = b"BM" + struct.pack("<IHHI", 54 + row * SIDE, 0, 0, 54)
    head += struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, bits, 0, row * SIDE, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(54 + row * SIDE)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    interlaced_png(os.path.join(out, "grey1-trns-interlaced.png"), 1, 0, 1,
                   chunk(b"tRNS", b"\x00\x01"))
    interlaced_png(os.path.join(out, "palette1-interlaced.png"), 1, 3, 1,
                   chunk(b"PLTE", bytes(3) + b"\xff" * 3))
    interlaced_png(os.path.join(out, "rgba-interlaced.png"), 8, 6, 32)
    progressive_grey_jpeg(os.path.join(out, "grey-progressive.jpg"))
    sparse_bmp(os.path.join(out, "sparse-32bit.bmp"), 32)
    sparse_bmp(os.path.join(out, "sparse-16bit.bmp"), 16)


main()
