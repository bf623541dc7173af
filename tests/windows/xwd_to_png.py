# Turns an xwd dump of a 24/32-bit TrueColor screen into a PNG.
#   xwd -root -silent | python3 xwd_to_png.py - OUT.png
import struct
import sys
import zlib

raw = sys.stdin.buffer.read() if sys.argv[1] == "-" else open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", raw[:100])
header_size, width, height = header[0], header[4], header[5]
byte_order, bytes_per_line, colours = header[7], header[12], header[19]
start = header_size + colours * 12
rows = []
for y in range(height):
    line = raw[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
    row = bytearray(b"\0")
    for x in range(width):
        b, g, r, _ = line[4 * x:4 * x + 4] if byte_order == 0 else line[4 * x:4 * x + 4][::-1]
        row += bytes((r, g, b))
    rows.append(bytes(row))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
