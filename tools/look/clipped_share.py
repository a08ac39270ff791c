#!/usr/bin/env python3
"""Share of clipped, bleached pixels (R >= 250 and G >= 240) in captured frames.

    clipped_share.py CAPTURE_DIR [--trace TRACE] [--names Cam_Tracks.txt]

Reads the frame_NNNN.png files a `velmora3d /t --capture DIR ...` run wrote and prints
the share of each frame's pixels whose red is at least 250 and green at least 240 (the
glow bleaching gold to yellow-white). With the run's --trace file the figures are also
given per track (maximum and mean), the track names taken from the track source.
"""
import argparse
import json
import os
import re
import struct
import sys
import zlib

from track_names import track_names


def read_png(path):
    """Width, height, channels and the unfiltered rows of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, head = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit, non-interlaced grey or RGB(A) PNG files are read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def clipped_share(path):
    width, height, channels, rows = read_png(path)
    if channels < 3:
        return 0.0
    clipped = 0
    for line in rows:
        reds, greens = line[0::channels], line[1::channels]
        clipped += sum(1 for r, g in zip(reds, greens) if r >= 250 and g >= 240)
    return clipped / (width * height)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture_dir")
    parser.add_argument("--trace", help="the capture's --trace file: figures per track")
    parser.add_argument("--names", help="the Cam_Tracks.txt source, for the track names")
    parser.add_argument("--quiet", action="store_true", help="no line per frame")
    args = parser.parse_args()

    frames = sorted((int(m.group(1)), name) for name in os.listdir(args.capture_dir)
                    if (m := re.fullmatch(r"frame_(\d+)\.png", name)))
    if not frames:
        print(f"{args.capture_dir}: no frame_NNNN.png files", file=sys.stderr)
        return 1
    track_of = {}
    if args.trace:
        with open(args.trace) as trace:
            for line in trace:
                record = json.loads(line)
                track_of[int(record["frame"])] = int(record["track"])
    names = track_names(args.names) if args.names else []

    shares, per_track = [], {}
    for index, name in frames:
        share = clipped_share(os.path.join(args.capture_dir, name))
        shares.append(share)
        track = track_of.get(index)
        if track is not None:
            per_track.setdefault(track, []).append(share)
        if not args.quiet:
            label = f" track {track}" if track is not None else ""
            print(f"{name}{label}: {100 * share:.2f} %")
    for track in sorted(per_track):
        values = per_track[track]
        name = names[track] if track < len(names) else str(track)
        print(f"{name:<22} frames {len(values):3d}  max {100 * max(values):5.2f} %  "
              f"mean {100 * sum(values) / len(values):5.2f} %")
    over = sum(1 for s in shares if s > 0.02)
    print(f"all {len(shares)} frames: max {100 * max(shares):.2f} %, mean {100 * sum(shares) / len(shares):.2f} %, "
          f"{over} above 2 %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
