# The file version of a Windows executable, from the fixed part of its
# version record.
#   python3 file_version.py PROGRAM.exe          prints it, e.g. 8.0.0.0
#   python3 file_version.py PROGRAM.exe NEW.exe  writes NEW.exe as a copy with
#                                                the last number raised by one
#                                                and prints the new version
import struct
import sys

SIGNATURE = b"\xbd\x04\xef\xfe"  # VS_FIXEDFILEINFO.dwSignature

data = bytearray(open(sys.argv[1], "rb").read())
# The record's key, in UTF-16, is followed by the fixed part.
key = data.find("VS_VERSION_INFO".encode("utf-16-le"))
at = data.find(SIGNATURE, key) if key >= 0 else -1
if at < 0 or at - key > 40 or data.find("VS_VERSION_INFO".encode("utf-16-le"), key + 1) >= 0:
    sys.exit("%s: no single version record" % sys.argv[1])
# dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS
high, low = struct.unpack_from("<II", data, at + 8)
if len(sys.argv) > 2:
    low = (low & 0xFFFF0000) | ((low + 1) & 0xFFFF)
    struct.pack_into("<I", data, at + 12, low)
    open(sys.argv[2], "wb").write(data)
print("%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF))
