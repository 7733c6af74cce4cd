#!/usr/bin/python3
"""Times the float adjustment on one core against OpenCV's HLS round trip.

On one core, round by round in turn: each `tintora` program given with
--tintora renders its float frame on one thread (`tintora bench --threads 1
--depth 32 --mode adjust`: the plug-in's kernel through the host's row
iteration), the Python module (--module) renders a float RGBA frame of the
same size through each of those builds' plug-ins (master hue +30, saturation
+50, lightness +10; this adds the module's array conversions), and OpenCV (one
thread) converts a frame RGB -> HLS -> RGB with no adjustment in between: on
the three colour channels alone, as a program calls it (each conversion
returns a new array) and with its outputs allocated once (the arithmetic
alone), and from RGBA (alpha split off and put back). Every figure is the median and min-max of the rounds; the ratios
are the medians of the rounds' ratios. The goal is `tintora bench`'s render at
most 1.0x the three-channel round trip. OpenCV is Debian's python3-opencv,
used here only.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import cv2
import numpy as np

RATIO_GOAL = 1.0
LOOK = {"master": {"hue": 30, "saturation": 50, "lightness": 10}}


def parse_size(text):
    parts = text.lower().split("x")
    if len(parts) != 2 or not all(part.isdigit() and int(part) > 0 for part in parts):
        raise argparse.ArgumentTypeError(f"{text}: expected WIDTHxHEIGHT, such as 3840x2160")
    return int(parts[0]), int(parts[1])


def parse_positive(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"{text}: expected a whole number from 1")
    return int(text)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--module", default="build/python",
                        help="the folder holding the tintora module (default: %(default)s)")
    parser.add_argument("--tintora", action="append", metavar="NAME=PATH",
                        help="a tintora program to time, its plug-in beside it; repeatable "
                             "(default: build=build/bin/tintora)")
    parser.add_argument("--no-module", action="store_true",
                        help="leave out the renders through the Python module")
    parser.add_argument("--size", type=parse_size, default=(3840, 2160),
                        help="WIDTHxHEIGHT of the frame (default: 3840x2160)")
    parser.add_argument("--rounds", type=parse_positive, default=7,
                        help="rounds of every measurement (default: %(default)s)")
    parser.add_argument("--cpu", type=int, default=None,
                        help="the core to run on (default: the last one this process may use)")
    return parser.parse_args(argv)


def frame(width, height):
    """Every hue across, lightness down, a band of saturation per row; opaque alpha."""
    x = np.linspace(0.0, 1.0, width, dtype=np.float32)[None, :]
    y = np.linspace(0.0, 1.0, height, dtype=np.float32)[:, None]
    hls = np.empty((height, width, 3), np.float32)
    hls[..., 0] = x * 360.0
    hls[..., 1] = 0.05 + 0.9 * y
    hls[..., 2] = (np.arange(height, dtype=np.float32)[:, None] % 10) / 9.0
    rgb = cv2.cvtColor(hls, cv2.COLOR_HLS2RGB)
    return np.ascontiguousarray(np.dstack([rgb, np.ones((height, width), np.float32)]))


def timed(work):
    start = time.perf_counter()
    work()
    return (time.perf_counter() - start) * 1000.0


# As a program calls it: every conversion returns a new array.
def opencv_rgb(rgb):
    return lambda: cv2.cvtColor(cv2.cvtColor(rgb, cv2.COLOR_RGB2HLS), cv2.COLOR_HLS2RGB)


# The outputs allocated once, so that the conversions' arithmetic alone is timed.
def opencv_rgb_reused(rgb):
    hls = np.empty_like(rgb)
    back = np.empty_like(rgb)

    def run():
        cv2.cvtColor(rgb, cv2.COLOR_RGB2HLS, dst=hls)
        cv2.cvtColor(hls, cv2.COLOR_HLS2RGB, dst=back)
    return run


def opencv_rgba(rgba):
    def run():
        rgb = cv2.cvtColor(rgba, cv2.COLOR_RGBA2RGB)
        back = cv2.cvtColor(cv2.cvtColor(rgb, cv2.COLOR_RGB2HLS), cv2.COLOR_HLS2RGB)
        return cv2.merge([back, rgba[..., 3]])
    return run


def bench_frame(program, width, height, cpu):
    """One float frame through `tintora bench` on one thread: its render time."""
    result = subprocess.run(["taskset", "-c", str(cpu), program, "bench", "--threads", "1",
                             "--depth", "32", "--mode", "adjust", "--rounds", "1",
                             "--size", f"{width}x{height}", "--json"],
                            check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["frames"][0]["renderMs"]


def describe(values):
    return f"{statistics.median(values):8.2f} ({min(values):.2f}-{max(values):.2f})"


def main(argv):
    args = parse_arguments(argv)
    if not args.no_module:
        sys.path.insert(0, args.module)
        import tintora  # noqa: E402 (the build's module, found only once the path is known)

    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    cv2.setNumThreads(1)

    programs = {}
    for entry in args.tintora or ["build=build/bin/tintora"]:
        name, _, path = entry.partition("=")
        if not path:
            sys.exit(f"compare_with_opencv.py: --tintora {entry}: expected NAME=PATH")
        if not os.path.isfile(path):
            sys.exit(f"compare_with_opencv.py: {path}: no such program")
        programs[name] = path

    width, height = args.size
    rgba = frame(width, height)
    rgb = np.ascontiguousarray(rgba[..., :3])
    work = {}
    measured = {}  # what a run reports, where it is not the wall time of the call
    for name, program in programs.items():
        work[f"bench {name}"] = None
        measured[f"bench {name}"] = (lambda p=program: bench_frame(p, width, height, cpu))
    if not args.no_module:
        for name, program in programs.items():
            plugin = os.path.join(os.path.dirname(program), "tintora.plugin")
            effect = tintora.Effect(plugin)
            effect.preset = LOOK
            work[f"module {name}"] = lambda e=effect: e.render(rgba)
    work["opencv rgb"] = opencv_rgb(rgb)
    work["opencv rgb reused"] = opencv_rgb_reused(rgb)
    work["opencv rgba"] = opencv_rgba(rgba)

    def run(name):
        if name in measured:
            return measured[name]()
        return timed(work[name])

    names = list(work)
    times = {name: [] for name in names}
    load_before = os.getloadavg()
    for name in names:  # one warm-up run each: first-touch pages, thread start
        run(name)
    for round_index in range(args.rounds):
        order = names if round_index % 2 == 0 else list(reversed(names))
        for name in order:
            times[name].append(run(name))
        print(f"round {round_index + 1}/{args.rounds} done", file=sys.stderr)
    load_after = os.getloadavg()

    print(f"Frame {width}x{height} float RGBA, core {cpu}, {args.rounds} rounds; "
          f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after.")
    print(f"{'':24} {'median ms (min-max)':>24} {'x opencv rgb':>13} {'x opencv rgba':>14} "
          f"{'x rgb reused':>13}")
    for name in names:
        ratio_rgb = statistics.median(a / b for a, b in zip(times[name], times["opencv rgb"]))
        ratio_rgba = statistics.median(a / b for a, b in zip(times[name], times["opencv rgba"]))
        ratio_reused = statistics.median(
            a / b for a, b in zip(times[name], times["opencv rgb reused"]))
        print(f"{name:24} {describe(times[name]):>24} {ratio_rgb:13.2f} {ratio_rgba:14.2f} "
              f"{ratio_reused:13.2f}")
    print(f"goal: bench at most {RATIO_GOAL:.1f}x opencv rgb")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
