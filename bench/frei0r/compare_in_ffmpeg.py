#!/usr/bin/python3
"""Frames per second of ffmpeg running the frei0r filter `tintora` with a
range look, against ffmpeg's own `hue` filter (which can only turn the
global hue and saturation) and against `lut3d` with `tintora lut`'s LUT of
the same look, on one 1920x1080 8-bit clip, each with a single-threaded
filter graph. The three run in turn, round by round, so that a machine
busy with other work slows them alike; a `null` filter run gives the floor
of decoding and converting that every one of them pays.

    bench/frei0r/compare_in_ffmpeg.py [--build build] [--rounds 5] [--frames 120]
                                      [--look teal-orange] [--one-core]

--one-core pins every ffmpeg (and so the plug-in's own threads) to one
processor, so that the figures compare the work rather than the cores.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

BENCH = re.compile(r"bench: utime=([\d.]+)s stime=([\d.]+)s rtime=([\d.]+)s")


def ffmpeg(args, env, pin):
    command = (["taskset", "-c", "0"] if pin else []) + [
        "ffmpeg", "-hide_banner", "-nostdin", "-v", "info", "-benchmark", "-filter_threads", "1",
        "-threads", "1", *args]
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        sys.exit(f"compare_in_ffmpeg: {' '.join(command)}: {result.stderr.strip()}")
    found = BENCH.search(result.stdout + result.stderr)
    if found is None:
        sys.exit(f"compare_in_ffmpeg: no timing in ffmpeg's output: {result.stdout}{result.stderr}")
    if "tintora frei0r:" in result.stderr:
        sys.exit(f"compare_in_ffmpeg: the filter said: {result.stderr.strip()}")
    return float(found.group(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build tree (default build)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds of all runs (default 5)")
    parser.add_argument("--frames", type=int, default=120, help="frames of the clip (default 120)")
    parser.add_argument("--look", default="teal-orange",
                        help="a library look that moves colour ranges (default teal-orange)")
    parser.add_argument("--one-core", action="store_true",
                        help="pin ffmpeg, and so the plug-in's threads, to one processor")
    options = parser.parse_args()
    build = Path(options.build).resolve()
    env = dict(os.environ, FREI0R_PATH=str(build / "frei0r-1"))
    env.pop("TINTORA_PLUGIN", None)

    with tempfile.TemporaryDirectory() as work:
        clip = Path(work) / "clip.nut"
        lut = Path(work) / "look.cube"
        # Uncompressed, so that decoding costs next to nothing.
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=1920x1080:rate=25,format=yuv420p", "-frames:v",
                        str(options.frames), "-c:v", "rawvideo", "-y", str(clip)], check=True)
        subprocess.run([str(build / "bin" / "tintora"), "lut", "--preset", options.look,
                        "--depth", "8", "-o", str(lut)], check=True)
        filters = {
            "null (decode and convert only)": "format=rgba,null",
            f"frei0r=tintora ({options.look})": f"frei0r=filter_name=tintora:filter_params={options.look}",
            "hue (h=20:s=1.2)": "hue=h=20:s=1.2",
            "lut3d (tintora lut, tetrahedral)": f"lut3d=file={lut}:interp=tetrahedral",
        }
        times = {name: [] for name in filters}
        for _ in range(options.rounds):
            for name, graph in filters.items():
                times[name].append(ffmpeg(["-i", str(clip), "-vf", graph, "-f", "null", "-"], env,
                                          options.one_core))
    print(f"{options.frames} frames of 1920x1080 yuv420p, {options.rounds} rounds, "
          f"{'one core' if options.one_core else 'every core for the plug-in'}; "
          "median frames per second (best):")
    for name, runs in times.items():
        print(f"  {name:40s} {options.frames / statistics.median(runs):8.1f}"
              f"  ({options.frames / min(runs):.1f})")


if __name__ == "__main__":
    main()
