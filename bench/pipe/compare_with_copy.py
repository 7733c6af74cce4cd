#!/usr/bin/python3
"""Times `tintora pipe` against ffmpeg copying the same raw frames.

`ffmpeg -f rawvideo -i - -f rawvideo -` only moves the frames from its input
to its output, so its rate is the floor of a pipe: what the kernel's pipes and
one process between them cost. The ratio tintora/ffmpeg (frames a second)
says how much the effect costs on top of that. Both are fed the same frames
from this script through a pipe and read through another, and run in turn,
round by round, so that a machine busy with other work slows both alike.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_arguments import parse_positive  # noqa: E402

RATIO_GOAL = 0.9
DISTINCT_FRAMES = 4
READ_STEP = 1 << 20
BYTES_PER_PIXEL = {"rgb24": 3, "rgba": 4, "rgb48le": 6, "rgba64le": 8, "gbrpf32le": 12,
                   "gbrapf32le": 16}


def parse_size(text):
    parts = text.lower().split("x")
    if len(parts) != 2 or not all(part.isdigit() and int(part) > 0 for part in parts):
        raise argparse.ArgumentTypeError(f"{text}: expected WIDTHxHEIGHT, such as 3840x2160")
    return text.lower()


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tintora", default="build/bin/tintora",
                        help="the tintora program (default: %(default)s)")
    parser.add_argument("--ffmpeg", default="ffmpeg", help="the ffmpeg program (default: ffmpeg)")
    parser.add_argument("--size", type=parse_size, default="3840x2160",
                        help="WIDTHxHEIGHT of the frames (default: %(default)s)")
    parser.add_argument("--pix-fmt", choices=sorted(BYTES_PER_PIXEL), default="rgb48le",
                        help="the frames' pixel format (default: %(default)s)")
    parser.add_argument("--frames", type=parse_positive, default=120,
                        help="frames piped in each run (default: %(default)s)")
    parser.add_argument("--rounds", type=parse_positive, default=5,
                        help="runs of each program (default: %(default)s)")
    parser.add_argument("--preset", default="teal-orange",
                        help="the look tintora renders (default: %(default)s)")
    parser.add_argument("--threads", type=int, default=0,
                        help="tintora's threads, 0 for every core (default: %(default)s)")
    return parser.parse_args(argv)


def make_frames(options, folder):
    """A few distinct frames of ffmpeg's test picture, fed round and round."""
    path = os.path.join(folder, "frames.raw")
    subprocess.run([options.ffmpeg, "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                    f"testsrc2=size={options.size}:rate=25", "-frames:v", str(DISTINCT_FRAMES),
                    "-f", "rawvideo", "-pix_fmt", options.pix_fmt, path], check=True)
    with open(path, "rb") as file:
        return file.read()


def feed(pipe, frames, frame_bytes, count):
    try:
        view = memoryview(frames)
        for index in range(count):
            start = (index % DISTINCT_FRAMES) * frame_bytes
            pipe.write(view[start:start + frame_bytes])
        pipe.close()
    except BrokenPipeError:
        pass


def drain(pipe, counted):
    buffer = bytearray(READ_STEP)
    total = 0
    while True:
        n = pipe.readinto(buffer)
        if not n:
            break
        total += n
    counted.append(total)


def timed_run(command, frames, frame_bytes, count):
    """Frames a second through the command, every byte of its output counted."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, bufsize=0)
    counted = []
    start = time.monotonic()
    feeder = threading.Thread(target=feed, args=(process.stdin, frames, frame_bytes, count))
    drainer = threading.Thread(target=drain, args=(process.stdout, counted))
    feeder.start()
    drainer.start()
    feeder.join()
    drainer.join()
    errors = process.stderr.read()
    status = process.wait()
    seconds = time.monotonic() - start
    if status != 0 or counted[0] != frame_bytes * count:
        sys.exit(f"{command[0]} failed (status {status}, {counted[0]} bytes out of "
                 f"{frame_bytes * count}): {errors.decode(errors='replace')}")
    return count / seconds


def main(argv):
    options = parse_arguments(argv)
    width, height = (int(part) for part in options.size.split("x"))
    frame_bytes = width * height * BYTES_PER_PIXEL[options.pix_fmt]
    with tempfile.TemporaryDirectory(prefix="tintora-pipe-bench-") as folder:
        frames = make_frames(options, folder)
    copy = [options.ffmpeg, "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt",
            options.pix_fmt, "-s", options.size, "-i", "-", "-f", "rawvideo", "-"]
    pipe = [options.tintora, "pipe", "--size", options.size, "--pix-fmt", options.pix_fmt,
            "--preset", options.preset, "--threads", str(options.threads)]
    rates = {"ffmpeg": [], "tintora": []}
    for round_number in range(options.rounds):
        for name, command in (("ffmpeg", copy), ("tintora", pipe)):
            rate = timed_run(command, frames, frame_bytes, options.frames)
            rates[name].append(rate)
            print(f"round {round_number + 1}: {name:8} {rate:7.2f} frames/s", flush=True)
    floor = statistics.median(rates["ffmpeg"])
    ours = statistics.median(rates["tintora"])
    ratio = ours / floor
    print(f"{options.size} {options.pix_fmt}, {options.frames} frames, median of "
          f"{options.rounds}: ffmpeg copy {floor:.2f} frames/s "
          f"({floor * frame_bytes / 1e9:.2f} GB/s), tintora pipe {ours:.2f} frames/s; "
          f"ratio {ratio:.3f} (goal {RATIO_GOAL})")
    return 0 if ratio >= RATIO_GOAL else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
