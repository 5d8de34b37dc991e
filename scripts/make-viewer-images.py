#!/usr/bin/env python3
"""Writes the race viewer's sky and material images into src/resources.

The pictures are ours: a sky gradient in equirectangular layout and one
base-colour tile per material class, each a flat colour with a little
structure so that tiling and mipmapping show. Run it again only to change
them; the images are committed.
"""
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "resources")


def write_png(path, width, height, row_bytes):
    raw = b"".join(b"\x00" + row_bytes(y) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def sky_row(y, height=1024, width=2048):
    # Top row is straight up, the middle row the horizon.
    elevation = 1.0 - 2.0 * y / (height - 1)
    if elevation >= 0:
        colour = mix((196, 222, 240), (64, 128, 204), min(1.0, elevation ** 0.6))
    else:
        colour = mix((176, 184, 170), (96, 104, 92), min(1.0, (-elevation) ** 0.5))
    return bytes(colour) * width


def noise(x, y, seed):
    value = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    value = ((value ^ (value >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((value ^ (value >> 16)) & 0xFF) / 255.0


MATERIALS = {
    # name: (base colour, noise amplitude, pattern)
    "asphalt": ((58, 58, 60), 18, "grain"),
    "checkpoint": ((32, 128, 200), 6, "stripes"),
    "concrete": ((168, 168, 168), 0, "flat"),
    "dirt": ((140, 92, 52), 22, "grain"),
    "emissive": ((236, 96, 200), 6, "flat"),
    "glass": ((150, 210, 226), 4, "flat"),
    "grass": ((72, 150, 64), 26, "grain"),
    "metal": ((150, 158, 168), 10, "brushed"),
    "neutral": ((156, 163, 160), 4, "flat"),
    "painted_metal": ((200, 70, 86), 8, "brushed"),
    "plastic": ((232, 170, 80), 4, "flat"),
    "rubber": ((40, 38, 44), 8, "grain"),
    "signage": ((240, 220, 80), 4, "stripes"),
    "start_finish": ((236, 236, 230), 0, "checker"),
    "turbo": ((40, 220, 210), 6, "stripes"),
    "unknown": ((240, 64, 220), 0, "checker"),
    "water": ((40, 110, 200), 12, "brushed"),
}


def material_row(colour, amplitude, pattern, seed, size=512):
    def row(y):
        pixels = bytearray()
        for x in range(size):
            shade = 0.0
            if pattern == "grain":
                shade = (noise(x, y, seed) - 0.5) * amplitude
            elif pattern == "brushed":
                shade = (noise(0, y, seed) - 0.5) * amplitude
            elif pattern == "stripes":
                shade = amplitude * 4 if (x // 32) % 2 == 0 else 0
            elif pattern == "checker":
                shade = -180 if ((x // 64) + (y // 64)) % 2 == 0 else 0
            pixels += bytes(max(0, min(255, int(c + shade))) for c in colour)
        return bytes(pixels)
    return row


def main():
    os.makedirs(os.path.join(ROOT, "environment"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "materials"), exist_ok=True)
    write_png(os.path.join(ROOT, "environment", "day_sky.png"), 2048, 1024, sky_row)
    for seed, (name, (colour, amplitude, pattern)) in enumerate(sorted(MATERIALS.items())):
        write_png(os.path.join(ROOT, "materials", name + "_base.png"), 512, 512,
                  material_row(colour, amplitude, pattern, seed + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
