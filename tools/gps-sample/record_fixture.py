#!/usr/bin/env python3
"""Writes the two-record ".gpl" fixture of the engine tests as hex, independently of the C++ code:
struct.pack('<II5dII', status, 0, lat, lon, elevation_ft, heading, speed_mph, time, 0)."""
import struct
import sys

records = [
    (3, 0, 42.5, -71.25, 1234.5, 270.0, 55.5, 1015218367, 0),  # 2002-03-04 05:06:07 UTC
    (2, 0, 42.75, -71.5, 1200.0, 180.0, 10.25, 1015218368, 0),
]
data = b"".join(struct.pack("<II5dII", *r) for r in records).hex()
out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], "w")
out.write("\n".join(data[i:i + 56] for i in range(0, len(data), 56)) + "\n")
