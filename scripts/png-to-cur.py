#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a non-interlaced 8- or 16-bit grey+alpha or RGBA PNG as a Windows cursor (.cur) with
one 32-bit image and the given hot spot: png-to-cur.py IN.png OUT.cur X Y"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    channels = {4: 2, 6: 4}[colour]
    assert depth in (8, 16) and interlace == 0, 'unsupported PNG'
    step = channels * depth // 8
    stride = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        samples = line[::2] if depth == 16 else line  # the high byte of each 16-bit sample
        for x in range(width):
            s = samples[x * channels:(x + 1) * channels]
            r, g, b, a = (s[0], s[0], s[0], s[1]) if channels == 2 else tuple(s)
            pixels.append((r, g, b, a))
    return width, height, pixels


def write_cur(path, width, height, pixels, hot_x, hot_y):
    colour = bytearray()
    for y in reversed(range(height)):  # bottom-up
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            colour += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray(mask_stride * height)  # all visible: the alpha channel decides
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    open(path, 'wb').write(directory + entry + image)


width, height, pixels = read_png(sys.argv[1])
write_cur(sys.argv[2], width, height, pixels, int(sys.argv[3]), int(sys.argv[4]))
