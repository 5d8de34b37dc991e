#!/usr/bin/env python3
"""Writes the race viewer's sky and material images into src/resources.

The pictures are ours: a sky gradient in equirectangular layout, the same
sky as a prefiltered light probe, and one base-colour tile per material
class, each a flat colour with a little structure so that tiling and
mipmapping show. Run it again only to change them; the images are committed.
"""
import math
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


def sky_colour(elevation):
    # The elevation runs from -1 (straight down) to 1 (straight up).
    if elevation >= 0:
        return mix((196, 222, 240), (64, 128, 204), min(1.0, elevation ** 0.6))
    return mix((176, 184, 170), (96, 104, 92), min(1.0, (-elevation) ** 0.5))


def sky_row(y, height=1024, width=2048):
    # Top row is straight up, the middle row the horizon.
    return bytes(sky_colour(1.0 - 2.0 * y / (height - 1))) * width


# The light probe: the sky as a cube map whose mip levels are prefiltered
# for growing roughness, in the KTX form the 3D view loads without filtering
# it at run time (which takes minutes on a software renderer). The sky
# depends on the elevation alone, so each level is a table over elevation.

PROBE_FACE = 128
PROBE_LEVELS = 4  # 128 down to 16 texels, where Qt's own baker stops too
PROBE_SAMPLES = 256
PROBE_TABLE = 512


def linear(channel):
    value = channel / 255.0
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def sky_radiance(y):
    # y is the vertical component of a unit direction.
    elevation = math.asin(max(-1.0, min(1.0, y))) / (math.pi / 2)
    return tuple(linear(c) for c in sky_colour(elevation))


def radical_inverse(i):
    result, f = 0.0, 0.5
    while i:
        if i & 1:
            result += f
        i >>= 1
        f *= 0.5
    return result


def prefiltered(y, roughness):
    # GGX importance sampling around the direction, with the view along it.
    x = math.sqrt(max(0.0, 1.0 - y * y))
    normal = (x, y, 0.0)
    tangent = (-y, x, 0.0)
    bitangent = (0.0, 0.0, 1.0)
    a2 = (roughness * roughness) ** 2
    total, weight = [0.0, 0.0, 0.0], 0.0
    for i in range(PROBE_SAMPLES):
        phi = 2 * math.pi * i / PROBE_SAMPLES
        v = radical_inverse(i)
        cos_theta = math.sqrt((1 - v) / (1 + (a2 - 1) * v))
        sin_theta = math.sqrt(1 - cos_theta * cos_theta)
        h = [tangent[k] * sin_theta * math.cos(phi) + bitangent[k] * sin_theta * math.sin(phi)
             + normal[k] * cos_theta for k in range(3)]
        n_dot_h = sum(normal[k] * h[k] for k in range(3))
        light = [2 * n_dot_h * h[k] - normal[k] for k in range(3)]
        n_dot_l = sum(normal[k] * light[k] for k in range(3))
        if n_dot_l > 0:
            colour = sky_radiance(light[1])
            total = [total[k] + colour[k] * n_dot_l for k in range(3)]
            weight += n_dot_l
    return tuple(c / weight for c in total)


def level_table(level):
    # Qt's baker blurs each level a little more than its nominal roughness
    # says, from filtering the source as it samples; this follows it.
    roughness = min(1.0, 1.25 * level / (PROBE_LEVELS - 1))
    colour = sky_radiance if roughness == 0 else (lambda y: prefiltered(y, roughness))
    return [colour(-1.0 + 2.0 * i / (PROBE_TABLE - 1)) for i in range(PROBE_TABLE)]


def table_colour(table, y):
    position = (y + 1.0) * 0.5 * (PROBE_TABLE - 1)
    index = min(PROBE_TABLE - 2, int(position))
    t = position - index
    return [a + (b - a) * t for a, b in zip(table[index], table[index + 1])]


def face_direction_y(face, s, t):
    # The cube map faces in their usual order, s and t in [-1, 1].
    vectors = [(1, -t, -s), (-1, -t, s), (s, 1, t), (s, -1, -t), (s, -t, 1), (-s, -t, -1)]
    x, y, z = vectors[face]
    return y / math.sqrt(x * x + y * y + z * z)


def write_light_probe(path):
    key = b"QT_IBL_BAKER_VERSION\x00" + b"1\x00"
    key_value = struct.pack("<I", len(key)) + key + b"\x00" * (-len(key) % 4)
    header = struct.pack("<13I", 0x04030201, 0x140B, 2, 0x1908, 0x881A, 0x1908, PROBE_FACE, PROBE_FACE, 0, 0, 6,
                         PROBE_LEVELS, len(key_value))
    body = bytearray()
    for level in range(PROBE_LEVELS):
        table = level_table(level)
        size = PROBE_FACE >> level
        faces = []
        for face in range(6):
            texels = bytearray()
            for row in range(size):
                t = 2 * (row + 0.5) / size - 1
                for column in range(size):
                    colour = table_colour(table, face_direction_y(face, 2 * (column + 0.5) / size - 1, t))
                    texels += struct.pack("<4e", *colour, 1.0)
            faces.append(bytes(texels))
        body += struct.pack("<I", len(faces[0])) + b"".join(faces)
    with open(path, "wb") as out:
        out.write(b"\xabKTX 11\xbb\r\n\x1a\n" + header + key_value + bytes(body))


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
    write_light_probe(os.path.join(ROOT, "environment", "day_sky_probe.ktx"))
    for seed, (name, (colour, amplitude, pattern)) in enumerate(sorted(MATERIALS.items())):
        write_png(os.path.join(ROOT, "materials", name + "_base.png"), 512, 512,
                  material_row(colour, amplitude, pattern, seed + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
