#!/usr/bin/env python3
"""Writes the hostile small files of this folder: each is tiny but claims (or makes a
decoder do) far more than its size warrants. Run it from anywhere; it needs cjpeg
(libjpeg-turbo-progs) for the arithmetic-coded JPEG. The files are kept in the
repository; this script shows how they were made."""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data, length=None):
    n = len(data) if length is None else length
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", n) + kind + data + struct.pack(">I", crc)


def ihdr(w, h, depth=8, colour=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))


SIG = b"\x89PNG\r\n\x1a\n"


def png_text_chunk_2gb():
    # A tEXt chunk that says it holds 2 GB; the file ends three bytes into it.
    return SIG + ihdr(1, 1) + struct.pack(">I", 0x7FFFFFF0) + b"tEXt" + b"abc"


def png_extra_compressed_data():
    # An 8 x 8 grey picture whose one zlib stream goes on after the picture's 72 bytes
    # with 100 MB of zeros (about 100 KB compressed).
    z = zlib.compressobj(9)
    data = z.compress(b"".join(b"\x00" + bytes(range(8)) for _ in range(8)))
    zeros = bytes(1 << 20)
    for _ in range(100):
        data += z.compress(zeros)
    data += z.flush()
    return SIG + ihdr(8, 8) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def png_huge_claim_few_bytes():
    # 30000 x 8000 RGB from a few bytes of real compressed data, then IEND.
    data = zlib.compress(bytes(200))
    return SIG + ihdr(30000, 8000, 8, 2) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def gif_huge_screen():
    # A 17993 x 14136 logical screen holding one 1 x 1 image.
    out = b"GIF89a" + struct.pack("<HHBBB", 17993, 14136, 0x80, 0, 0)
    out += b"\x00\x00\x00\xff\xff\xff"  # two colours
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0)
    out += b"\x02\x02\x4c\x01\x00"  # LZW: clear, 0, end
    return out + b"\x3b"


def gif_huge_frame():
    # A 16000 x 16000 screen and image whose LZW data stops after a few pixels.
    out = b"GIF89a" + struct.pack("<HHBBB", 16000, 16000, 0x80, 0, 0)
    out += b"\x00\x00\x00\xff\xff\xff"
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, 16000, 16000, 0)
    out += b"\x02\x02\x4c\x01\x00"
    return out + b"\x3b"


def bmp_rle_huge_claim():
    # RLE8, 16384 x 16384, whose data is a single end-of-bitmap code.
    palette = b"\x00\x00\x00\x00\xff\xff\xff\x00"
    offset = 14 + 40 + len(palette)
    pixels = b"\x00\x01"
    header = struct.pack("<IiiHHIIiiII", 40, 16384, 16384, 1, 8, 1, len(pixels), 0, 0, 2, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + palette + pixels


def noise_jpeg(*options):
    # A noisy 64 x 64 picture through cjpeg with the options.
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "noise.ppm")
        w = h = 64
        seed = 12345
        pixels = bytearray()
        for _ in range(w * h * 3):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            pixels.append(seed >> 23)
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) + pixels)
        return bytearray(subprocess.run(["cjpeg", "-quality", "95", *options, ppm],
                                        check=True, capture_output=True).stdout)


def jpeg_arith_truncated():
    # Arithmetic coding, the frame header then made to say 16384 x 16384: the decoder
    # runs out of data after the first few blocks and would fill the rest silently.
    data = noise_jpeg("-arithmetic")
    at = data.index(b"\xff\xc9")  # SOF9: extended sequential, arithmetic
    data[at + 5:at + 9] = struct.pack(">HH", 16384, 16384)
    return bytes(data)


def jpeg_arith_cut():
    # Arithmetic coding, the file cut in the middle of its scan.
    data = noise_jpeg("-arithmetic")
    return bytes(data[:len(data) * 3 // 5])


FILES = {
    "png-2gb-text-chunk.png": png_text_chunk_2gb,
    "png-extra-compressed-data.png": png_extra_compressed_data,
    "png-huge-claim-few-bytes.png": png_huge_claim_few_bytes,
    "gif-huge-screen.gif": gif_huge_screen,
    "gif-huge-frame.gif": gif_huge_frame,
    "bmp-rle-huge-claim.bmp": bmp_rle_huge_claim,
    "jpeg-arith-truncated.jpg": jpeg_arith_truncated,
    "jpeg-arith-cut.jpg": jpeg_arith_cut,
}

if __name__ == "__main__":
    for name, make in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(make())
