#!/usr/bin/env python3
"""Prints the pixel sizes an icon file holds, one "WxH" a line: PNG, ICO or ICNS."""
import struct
import sys

# ICNS element types that carry an image, by their edge length.
ICNS_IMAGE_TYPES = {
    b"is32": 16, b"icp4": 16, b"il32": 32, b"icp5": 32, b"ih32": 48,
    b"it32": 128, b"ic07": 128, b"ic08": 256, b"ic09": 512, b"ic10": 1024,
}


def png_sizes(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    width, height = struct.unpack(">II", data[16:24])
    return [(width, height)]


def ico_sizes(data):
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        raise ValueError("not an ICO")
    sizes = []
    for index in range(count):
        width, height = data[6 + 16 * index], data[7 + 16 * index]
        # A stored 0 stands for 256.
        sizes.append((width or 256, height or 256))
    return sizes


def icns_sizes(data):
    magic, total = struct.unpack(">4sI", data[:8])
    if magic != b"icns" or total != len(data):
        raise ValueError("not an ICNS or truncated")
    sizes, offset = [], 8
    while offset < total:
        kind, length = struct.unpack(">4sI", data[offset:offset + 8])
        if length < 8:
            raise ValueError("bad ICNS element length")
        if kind in ICNS_IMAGE_TYPES:
            edge = ICNS_IMAGE_TYPES[kind]
            sizes.append((edge, edge))
        offset += length
    return sizes


def main(path):
    with open(path, "rb") as source:
        data = source.read()
    if data[:4] == b"icns":
        sizes = icns_sizes(data)
    elif data[:4] == b"\x00\x00\x01\x00":
        sizes = ico_sizes(data)
    else:
        sizes = png_sizes(data)
    for width, height in sizes:
        print(f"{width}x{height}")


if __name__ == "__main__":
    main(sys.argv[1])
