#!/usr/bin/python3
"""Times the Python module's Effect.render against the array's floors.

`arr.copy()` is the floor of any call that returns a new array: one read and
one write of every value. OpenCV's `cv2.LUT` with a table per channel is the
cheapest grade a Python user reaches for at 8 bits (a lookup per value, on
every core). Effect.render is timed returning a new array, into an `out=`
array and in place. Each build named by --module (its python folder, the
first one the baseline) is timed in a process of its own, round by round in
turn, so that a machine busy with other work slows each alike; the table
gives medians and min-max over the rounds (each round's figure is the median
of --calls calls), the CPU time of every thread beside each (the work done,
which a loaded machine changes least), and the ratios of the wall times to
the floors beside the goals.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_arguments import parse_positive  # noqa: E402

# Effect.render of 8-bit RGB against the floors.
GOAL_LUT = 1.0
GOAL_COPY = 2.0


def parse_size(text):
    parts = text.lower().split("x")
    if len(parts) != 2 or not all(part.isdigit() and int(part) > 0 for part in parts):
        raise argparse.ArgumentTypeError(f"{text}: expected WIDTHxHEIGHT, such as 4000x3000")
    return int(parts[0]), int(parts[1])


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--module", action="append", required=True,
                        help="a folder holding the tintora module (build/python); give it "
                             "again for another build, the first is the baseline")
    parser.add_argument("--size", type=parse_size, default=(4000, 3000),
                        help="WIDTHxHEIGHT of the image (default: 4000x3000)")
    parser.add_argument("--rounds", type=parse_positive, default=5,
                        help="rounds of every build (default: %(default)s)")
    parser.add_argument("--calls", type=parse_positive, default=9,
                        help="calls timed in each round (default: %(default)s)")
    parser.add_argument("--preset", default="teal-orange",
                        help="the look rendered (default: %(default)s)")
    parser.add_argument("--layouts", default="uint8:3,uint8:4,uint16:3,float32:4",
                        help="dtype:channels pairs timed (default: %(default)s)")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def child(args):
    """One round in this process: prints milliseconds per case as JSON."""
    import time

    import numpy as np
    import tintora
    try:
        import cv2
    except ImportError:
        cv2 = None

    width, height = args.size
    effect = tintora.Effect()
    effect.load(args.preset)
    has_out = "out=" in (tintora.Effect.render.__doc__ or "")
    rng = np.random.default_rng(1)
    results = {}

    def timed(name, call):
        call()
        times = []
        cpu = []
        for _ in range(args.calls):
            start = time.perf_counter()
            start_cpu = time.process_time()
            call()
            cpu.append((time.process_time() - start_cpu) * 1000)
            times.append((time.perf_counter() - start) * 1000)
        results[name] = statistics.median(times)
        # The work itself, on every thread: what a loaded machine changes
        # least.
        results[name + " (CPU)"] = statistics.median(cpu)

    for layout in args.layouts.split(","):
        dtype, channels = layout.split(":")
        shape = (height, width, int(channels))
        if dtype == "float32":
            image = rng.random(shape, np.float32)
        else:
            image = rng.integers(0, np.iinfo(dtype).max, shape, dtype=dtype, endpoint=True)
        timed(f"{layout} copy", image.copy)
        if dtype == "uint8" and cv2 is not None:
            table = rng.integers(0, 255, (256, 1, int(channels)), dtype=np.uint8,
                                 endpoint=True)
            timed(f"{layout} cv2.LUT", lambda: cv2.LUT(image, table))
        timed(f"{layout} render", lambda: effect.render(image))
        if has_out:
            out = np.empty_like(image)
            timed(f"{layout} render out=", lambda: effect.render(image, out=out))
            work = image.copy()
            timed(f"{layout} render in place", lambda: effect.render(work, out=work))
    print(json.dumps(results))


def run_round(module, args):
    env = dict(os.environ, PYTHONPATH=module, TINTORA_PLUGIN="")
    command = [sys.executable, __file__, "--child", "--module", module, "--size",
               f"{args.size[0]}x{args.size[1]}", "--calls", str(args.calls), "--preset",
               args.preset, "--layouts", args.layouts]
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"compare_with_lut: {module}: {done.stderr.strip()}")
    return json.loads(done.stdout)


def spread(values):
    return f"{statistics.median(values):.1f} ({min(values):.1f}-{max(values):.1f})"


def main(argv):
    args = parse_arguments(argv)
    if args.child:
        return child(args)
    rounds = {module: [] for module in args.module}
    load = os.getloadavg()
    for _ in range(args.rounds):
        for module in args.module:
            rounds[module].append(run_round(module, args))
    load = [max(a, b) for a, b in zip(load, os.getloadavg())]
    width, height = args.size
    print(f"{width}x{height}, look {args.preset}, {args.rounds} rounds of {args.calls} calls, "
          f"load average up to {load[0]:.1f} / {load[1]:.1f} / {load[2]:.1f}, ms median (min-max)")
    print()
    print("| case | " + " | ".join(args.module) + " |")
    print("|---|" + "---|" * len(args.module))
    names = list(dict.fromkeys(name for module in args.module for name in rounds[module][0]))
    for name in names:
        cells = []
        for module in args.module:
            values = [r[name] for r in rounds[module] if name in r]
            cells.append(spread(values) if values else "-")
        print(f"| {name} | " + " | ".join(cells) + " |")
    print()
    for module in args.module:
        medians = {name: statistics.median(r[name] for r in rounds[module] if name in r)
                   for name in rounds[module][0]}
        for layout in args.layouts.split(","):
            best = min((medians[f"{layout} {kind}"] for kind in ("render", "render out=",
                                                                 "render in place")
                        if f"{layout} {kind}" in medians))
            line = f"{module}: {layout}: best render {best:.1f} ms = " \
                   f"{best / medians[f'{layout} copy']:.2f}x copy"
            if f"{layout} cv2.LUT" in medians:
                line += f", {best / medians[f'{layout} cv2.LUT']:.2f}x cv2.LUT"
            if layout == "uint8:3":
                line += f" (goals <= {GOAL_COPY}x copy, <= {GOAL_LUT}x cv2.LUT)"
            print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
