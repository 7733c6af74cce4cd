#!/usr/bin/python3
"""Times the float adjustment on one core against OpenCV's HLS round trip.

Everything runs on one core, round by round in turn, and for each build given
with --build (a build folder; several, to alternate an old build with a new
one):

- kernel busy / kernel master: the float adjustment kernel alone on a
  3840x2160 frame, one call per row (`bench_engine_kernels`, the frame
  benchmarks BM_FrameAdjustPixelsFloat and ...MasterLook on the best
  instruction set): a look with four ranges moved, and the master amounts
  alone (hue +30, saturation +50, lightness +10). A build without the
  second benchmark shows "-".
- bench: `tintora bench --threads 1 --depth 32 --mode adjust`, the plug-in
  rendering its frame through the host's row iteration.
- module: the Python module rendering a float RGBA frame through the build's
  plug-in with the master look, which adds the module's array conversions.

and OpenCV (one thread) converting a frame of the same size RGB -> HLS -> RGB
with no adjustment in between: on the three colour channels as a program
calls it (each conversion returns a new array), the same with its outputs
allocated once (the arithmetic alone), and from RGBA (alpha split off and put
back). Every figure is the median and min-max of the rounds; the ratios are
the medians of the rounds' ratios. The goal is the kernel at most 1.0x the
three-channel round trip. OpenCV is Debian's python3-opencv, used here only.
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
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_arguments import parse_positive  # noqa: E402

RATIO_GOAL = 1.0
LOOK = {"master": {"hue": 30, "saturation": 50, "lightness": 10}}
WIDTH, HEIGHT = 3840, 2160  # the frame of the kernel benchmarks
KERNEL_BENCHMARKS = {"kernel busy": "BM_FrameAdjustPixelsFloat/avx2",
                     "kernel master": "BM_FrameAdjustPixelsFloatMasterLook/avx2"}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", metavar="NAME=DIR",
                        help="a build folder to time, repeatable (default: new=build)")
    parser.add_argument("--module", default="build/python",
                        help="the folder holding the tintora module (default: %(default)s)")
    parser.add_argument("--no-module", action="store_true",
                        help="leave out the renders through the Python module")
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


def opencv_rgb(rgb):
    return lambda: cv2.cvtColor(cv2.cvtColor(rgb, cv2.COLOR_RGB2HLS), cv2.COLOR_HLS2RGB)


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


def kernel_frame(program, benchmark, cpu):
    """One frame through one kernel benchmark: its time a frame, None if the build has none."""
    result = subprocess.run(["taskset", "-c", str(cpu), program, f"--benchmark_filter=^{benchmark}$",
                             "--benchmark_min_time=0.3", "--benchmark_format=json"],
                            check=True, capture_output=True, text=True)
    if not result.stdout.strip():  # no benchmark of that name in this build
        return None
    found = json.loads(result.stdout)["benchmarks"]
    return found[0]["real_time"] if found else None


def bench_frame(program, cpu):
    """One float frame through `tintora bench` on one thread: its render time."""
    result = subprocess.run(["taskset", "-c", str(cpu), program, "bench", "--threads", "1",
                             "--depth", "32", "--mode", "adjust", "--rounds", "1",
                             "--size", f"{WIDTH}x{HEIGHT}", "--json"],
                            check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["frames"][0]["renderMs"]


def describe(values):
    if not values:
        return "-"
    return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"


def ratio(values, reference):
    if not values:
        return "-"
    return f"{statistics.median(a / b for a, b in zip(values, reference)):.2f}"


def main(argv):
    args = parse_arguments(argv)
    builds = {}
    for entry in args.build or ["new=build"]:
        name, _, folder = entry.partition("=")
        if not folder:
            sys.exit(f"compare_with_opencv.py: --build {entry}: expected NAME=DIR")
        for program in ("tintora", "tintora.plugin", "bench_engine_kernels"):
            if not os.path.isfile(os.path.join(folder, "bin", program)):
                sys.exit(f"compare_with_opencv.py: {folder}/bin/{program}: no such file")
        builds[name] = os.path.join(folder, "bin")

    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    cv2.setNumThreads(1)
    rgba = frame(WIDTH, HEIGHT)
    rgb = np.ascontiguousarray(rgba[..., :3])

    # Each measurement gives its time in ms, or None where the build lacks it.
    work = {}
    for name, bin_dir in builds.items():
        for label, benchmark in KERNEL_BENCHMARKS.items():
            program = os.path.join(bin_dir, "bench_engine_kernels")
            work[f"{label} {name}"] = (lambda p=program, b=benchmark: kernel_frame(p, b, cpu))
        program = os.path.join(bin_dir, "tintora")
        work[f"bench {name}"] = lambda p=program: bench_frame(p, cpu)
    if not args.no_module:
        sys.path.insert(0, args.module)
        import tintora  # noqa: E402 (the build's module, found only once the path is known)
        for name, bin_dir in builds.items():
            effect = tintora.Effect(os.path.join(bin_dir, "tintora.plugin"))
            effect.preset = LOOK
            work[f"module {name}"] = lambda e=effect: timed(lambda: e.render(rgba))
    work["opencv rgb"] = lambda: timed(opencv_rgb(rgb))
    work["opencv rgb reused"] = lambda: timed(opencv_rgb_reused(rgb))
    work["opencv rgba"] = lambda: timed(opencv_rgba(rgba))

    names = list(work)
    times = {name: [] for name in names}
    load_before = os.getloadavg()
    for name in names:  # one warm-up run each: first-touch pages, thread start
        work[name]()
    for round_index in range(args.rounds):
        order = names if round_index % 2 == 0 else list(reversed(names))
        for name in order:
            ms = work[name]()
            if ms is not None:
                times[name].append(ms)
        print(f"round {round_index + 1}/{args.rounds} done", file=sys.stderr)
    load_after = os.getloadavg()

    print(f"Frame {WIDTH}x{HEIGHT} float, core {cpu}, {args.rounds} rounds; "
          f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after.")
    columns = ["opencv rgb", "opencv rgb reused", "opencv rgba"]
    print(f"| {'':22} | {'median ms (min-max)':>24} | " +
          " | ".join(f"x {c}" for c in columns) + " |")
    print("|---|--:|" + "--:|" * len(columns))
    for name in names:
        cells = [ratio(times[name], times[c]) for c in columns]
        print(f"| {name:22} | {describe(times[name]):>24} | " + " | ".join(cells) + " |")
    print(f"goal: kernel at most {RATIO_GOAL:.1f}x opencv rgb")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
