#!/usr/bin/env python3
"""Per-track figures of a Cam_Tracks.bin, flown by the saver's own track player.

    track_figures.py VELMORA3D_SIM CAM_TRACKS_BIN [--dt 0.0333] [--names Cam_Tracks.txt]

Runs `velmora3d-sim tracks` on every track until it finishes and prints, per track:
its length in seconds, the summed eye path (travel), the summed angle between
successive view directions (turn), the peak turn rate between two frames and the
largest angle between view directions half a second apart.
"""
import argparse
import json
import math
import subprocess
import sys

from track_names import track_names


def view_direction(yaw, pitch):
    a, b = math.radians(yaw), math.radians(pitch)
    return (math.cos(a) * math.cos(b), math.sin(b), math.sin(a) * math.cos(b))


def angle(u, v):
    dot = sum(p * q for p, q in zip(u, v))
    return math.degrees(math.acos(max(-1.0, min(1.0, dot))))


def fly(sim, tracks, index, dt, limit_s=200):
    """Poses from the start to the frame that finishes the track."""
    frames = int(limit_s / dt)
    out = subprocess.run([sim, "tracks", tracks, "--track", str(index), "--dt", str(dt), "--frames", str(frames)],
                         check=True, capture_output=True, text=True).stdout
    poses = []
    for line in out.splitlines():
        state = json.loads(line)
        if state["frame"] > 0 and state["finished"]:
            break
        poses.append((state["eye"], view_direction(state["yaw"], state["pitch"])))
    return poses


def figures(poses, dt):
    travel = sum(math.dist(poses[i][0], poses[i - 1][0]) for i in range(1, len(poses)))
    steps = [angle(poses[i][1], poses[i - 1][1]) for i in range(1, len(poses))]
    lag = max(1, round(0.5 / dt))
    half = [angle(poses[i][1], poses[i - lag][1]) for i in range(lag, len(poses))]
    return {"length": len(poses) * dt, "travel": travel, "turn": sum(steps),
            "peak_rate": max(steps) / dt if steps else 0.0, "max_half_second": max(half) if half else 0.0}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sim")
    parser.add_argument("tracks")
    parser.add_argument("--dt", type=float, default=0.0333)
    parser.add_argument("--names", help="the Cam_Tracks.txt source, for the track names")
    args = parser.parse_args()
    with open(args.tracks, "rb") as f:
        count = int.from_bytes(f.read(4), "little", signed=True)
    names = track_names(args.names) if args.names else []
    print(f"{'track':<22} {'length s':>8} {'travel':>8} {'turn °':>8} {'peak °/s':>9} {'max °/0.5s':>10}")
    for k in range(count):
        f = figures(fly(args.sim, args.tracks, k, args.dt), args.dt)
        name = names[k] if k < len(names) else str(k)
        print(f"{name:<22} {f['length']:8.1f} {f['travel']:8.0f} {f['turn']:8.0f} {f['peak_rate']:9.1f} "
              f"{f['max_half_second']:10.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
