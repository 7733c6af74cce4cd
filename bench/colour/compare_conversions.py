#!/usr/bin/python3
"""Times what colour conversions add to `tintora render` of a float EXR sequence.

Three ways to grade an ACEScg sequence in ACEScct, run in turn round by round so
that a machine busy with other work slows each alike:

  convert  tintora render (ACEScg -> ACEScct, the effect, ACEScct -> ACEScg)
  plain    tintora render --working raw (the effect alone, nothing converted)
  oiiotool oiiotool --colorconvert ACEScg ACEScct, tintora render --working raw,
           oiiotool --colorconvert ACEScct ACEScg (the same config)

and two runs of oiiotool alone, to tell its conversions from its file work:

  copy     oiiotool IN -o OUT
  there    oiiotool IN --colorconvert ACEScg ACEScct --colorconvert ACEScct ACEScg -o OUT

The conversions cost (convert - plain) inside tintora, (there - copy) inside
oiiotool, and (oiiotool - plain) done by oiiotool around a render with files in
between, each the median of the rounds' differences; the goal is that tintora's is no more than oiiotool's own (there - copy).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.join(HERE, "..", "..", "ocio", "config.ocio")


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"compare_conversions: {' '.join(map(str, args))}: {done.stderr.strip()}")


def timed(commands):
    start = time.perf_counter()
    for command in commands:
        run(*command)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tintora", help="the tintora program")
    parser.add_argument("--width", type=int, default=3840)
    parser.add_argument("--height", type=int, default=2160)
    parser.add_argument("--frames", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--json", help="also write the results to this file")
    args = parser.parse_args()
    config = os.path.normpath(CONFIG)
    folder = tempfile.mkdtemp(prefix="tintora-colour-bench.")
    try:
        size = f"{args.width}x{args.height}"
        for frame in range(1, args.frames + 1):
            run("oiiotool", "--pattern", f"fill:topleft=0.01,0.2,4:topright=8,0.5,0.02:"
                f"bottomleft=0.3,2,0.05:bottomright={frame / 10},0,0.9", size, "4",
                "-d", "float", "-o", os.path.join(folder, f"in.{frame:04d}.exr"))
        frames = f"1-{args.frames}"
        look = ["--set", "master.hue=25", "--set", "master.saturation=30"]
        seq = lambda name: os.path.join(folder, f"{name}.#.exr")
        oiio = ["oiiotool", "--colorconfig", config, "--frames", frames]
        ways = {
            "convert": [[args.tintora, "render", "-q", seq("in"), seq("out"), "--ocio", config,
                         *look]],
            "plain": [[args.tintora, "render", "-q", seq("in"), seq("out"), "--working", "raw",
                       *look]],
            "oiiotool": [
                [*oiio, seq("in"), "--colorconvert:unpremult=1", "ACEScg", "ACEScct", "-o",
                 seq("cct")],
                [args.tintora, "render", "-q", seq("cct"), seq("graded"), "--working", "raw",
                 *look],
                [*oiio, seq("graded"), "--colorconvert:unpremult=1", "ACEScct", "ACEScg", "-o",
                 seq("out")]],
            "copy": [[*oiio, seq("in"), "-o", seq("out")]],
            "there": [[*oiio, seq("in"), "--colorconvert:unpremult=1", "ACEScg", "ACEScct",
                       "--colorconvert:unpremult=1", "ACEScct", "ACEScg", "-o", seq("out")]],
        }
        times = {name: [] for name in ways}
        for _ in range(args.rounds):
            for name, commands in ways.items():
                times[name].append(timed(commands))
        median = {name: statistics.median(values) for name, values in times.items()}

        # Each round's difference, so that the machine's drift between rounds cancels.
        def paired(a, b):
            return statistics.median(x - y for x, y in zip(times[a], times[b]))

        results = {
            "frames": args.frames, "size": size, "rounds": args.rounds,
            "seconds": times, "median_seconds": median,
            "tintora_conversion_seconds": paired("convert", "plain"),
            "oiiotool_conversion_seconds": paired("there", "copy"),
            "oiiotool_around_render_seconds": paired("oiiotool", "plain"),
        }
        results["goal_met"] = (results["tintora_conversion_seconds"]
                               <= results["oiiotool_conversion_seconds"])
        for name in ways:
            print(f"{name:9s} median {median[name]:.3f} s  "
                  f"({', '.join(f'{t:.3f}' for t in times[name])})")
        print(f"conversions: {results['tintora_conversion_seconds']:.3f} s in tintora, "
              f"{results['oiiotool_conversion_seconds']:.3f} s in oiiotool, "
              f"{results['oiiotool_around_render_seconds']:.3f} s by oiiotool around a render "
              f"({'goal met' if results['goal_met'] else 'goal missed'})")
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=2)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
