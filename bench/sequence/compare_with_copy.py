#!/usr/bin/python3
"""Times `tintora render` against `oiiotool IN -o OUT` on the same files.

oiiotool only decodes and encodes, so its time is the floor of file work a
render cannot avoid; the ratio tintora/oiiotool says how much the effect and
the way frames are scheduled cost on top of it. The two programs run in turn,
round by round, so that a machine busy with other work slows both alike.
"""

import argparse
import concurrent.futures
import dataclasses
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SEQUENCE_RATIO_GOAL = 0.6
SINGLE_FILE_RATIO_GOAL = 1.0
# A render should hold no more than this many decoded frames at once.
MEMORY_GOAL_FRAMES = 3
BYTES_PER_CHANNEL = {"uint8": 1, "uint16": 2, "half": 2, "float": 4}
MIB = 1024 * 1024


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    extension: str
    channels: int
    data_format: str  # as oiiotool -d names it
    compression: str  # empty for the format's only one
    sequence: bool


CASES = [
    Case("seq_exr_half_zip", "exr", 4, "half", "zip", True),
    Case("seq_tiff16_zip", "tif", 3, "uint16", "zip", True),
    Case("file_png8", "png", 3, "uint8", "", False),
    Case("file_tiff8_zip", "tif", 3, "uint8", "zip", False),
    Case("file_tiff16_zip", "tif", 3, "uint16", "zip", False),
    Case("file_exr_half_zip", "exr", 4, "half", "zip", False),
    Case("file_exr_half_piz", "exr", 4, "half", "piz", False),
    Case("file_exr_half_none", "exr", 4, "half", "none", False),
    Case("file_exr_float_zip", "exr", 4, "float", "zip", False),
    Case("file_exr_float_piz", "exr", 4, "float", "piz", False),
    Case("file_exr_float_none", "exr", 4, "float", "none", False),
]


@dataclasses.dataclass(frozen=True)
class Run:
    seconds: float
    peak_bytes: int


class BenchError(Exception):
    pass


def parse_size(text):
    parts = text.lower().split("x")
    if len(parts) != 2 or not all(part.isdigit() and int(part) > 0 for part in parts):
        raise argparse.ArgumentTypeError(f"{text}: expected WIDTHxHEIGHT, such as 3840x2160")
    return int(parts[0]), int(parts[1])


def parse_positive(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"{text}: expected a whole number from 1")
    return int(text)


def parse_cases(text):
    known = {case.name: case for case in CASES}
    names = [name for name in text.split(",") if name]
    unknown = [name for name in names if name not in known]
    if unknown or not names:
        raise argparse.ArgumentTypeError(
            f"{text}: unknown case {', '.join(unknown) or '(none given)'}; "
            f"the cases are {', '.join(known)}")
    return [known[name] for name in names]


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="cases: " + ", ".join(case.name for case in CASES))
    parser.add_argument("--tintora", default="build/bin/tintora",
                        help="the tintora program (default: %(default)s)")
    parser.add_argument("--oiiotool", default="oiiotool",
                        help="the oiiotool program (default: %(default)s)")
    parser.add_argument("--threads", type=parse_positive, default=len(os.sched_getaffinity(0)),
                        help="threads for both programs (default: every core, %(default)s)")
    parser.add_argument("--rounds", type=parse_positive, default=5,
                        help="runs of each program per case (default: %(default)s)")
    parser.add_argument("--frames", type=parse_positive, default=24,
                        help="frames of each sequence (default: %(default)s)")
    parser.add_argument("--size", type=parse_size, default=(3840, 2160),
                        help="WIDTHxHEIGHT of every image (default: 3840x2160)")
    parser.add_argument("--cases", type=parse_cases, default=CASES,
                        help="comma-separated cases to run (default: all, listed below)")
    parser.add_argument("--work-dir",
                        help="folder to hold the generated files, in a new folder of their own "
                        "(default: the system's temporary folder)")
    parser.add_argument("--keep", action="store_true",
                        help="keep the generated inputs and outputs instead of removing them")
    parser.add_argument("--json", metavar="FILE",
                        help="also write the measurements as JSON to FILE ('-' for standard output)")
    return parser.parse_args(argv)


def frame_count(case, options):
    return options.frames if case.sequence else 1


def decoded_frame_bytes(case, options):
    width, height = options.size
    return width * height * case.channels * BYTES_PER_CHANNEL[case.data_format]


def file_name(case, stem, frame):
    # printf-style numbers, which both programs expand.
    number = ".%04d" % frame if case.sequence else ""
    return f"{case.name}.{stem}{number}.{case.extension}"


def pattern_name(case, stem):
    number = ".%04d" if case.sequence else ""
    return f"{case.name}.{stem}{number}.{case.extension}"


def run_checked(command, log_path):
    """Runs command; returns its wall time and peak resident memory."""
    with open(log_path, "wb") as log:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        with open(log_path, "rb") as log:
            said = log.read()[-2000:].decode(errors="replace").strip()
        raise BenchError(f"{' '.join(command)} exited with {child.returncode}:\n{said}")
    return Run(seconds, usage.ru_maxrss * 1024)  # Linux gives kilobytes


def generate_frame(case, options, folder, frame, log_path):
    # Corners of different colours, with noise on top, so that every codec has
    # real work to do and no two frames are the same.
    corners = [(0.1, 0.2, 0.8, 0.9), (0.9, 0.3, 0.1, 0.9), (0.2, 0.9, 0.3, 0.9),
               (1.0, 0.9, 0.2, 0.9)]
    names = ["topleft", "topright", "bottomleft", "bottomright"]
    fill = ":".join(
        f"{name}=" + ",".join(str(v) for v in colour[:case.channels])
        for name, colour in zip(names, corners))
    width, height = options.size
    command = [options.oiiotool, "--threads", "1", "--pattern", f"fill:{fill}",
               f"{width}x{height}", str(case.channels),
               f"--noise:type=uniform:min=0:max=0.1:seed={frame}", "-d", case.data_format]
    if case.compression:
        command += ["--compression", case.compression]
    command += ["-o", os.path.join(folder, file_name(case, "in", frame))]
    run_checked(command, log_path)


def generate_inputs(cases, options, folder):
    jobs = [(case, frame) for case in cases for frame in range(1, frame_count(case, options) + 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.threads) as pool:
        done = [pool.submit(generate_frame, case, options, folder, frame,
                            os.path.join(folder, f"generate-{index}.log"))
                for index, (case, frame) in enumerate(jobs)]
        for future in done:
            future.result()


def tintora_command(case, options, folder, out_folder):
    command = [options.tintora, "render", os.path.join(folder, pattern_name(case, "in")),
               os.path.join(out_folder, pattern_name(case, "out"))]
    if case.sequence:
        command += ["--frames", f"1-{options.frames}"]
    return command + ["--set", "master.hue=30", "--threads", str(options.threads)]


def oiiotool_command(case, options, folder, out_folder):
    command = [options.oiiotool, "--threads", str(options.threads)]
    if case.sequence:
        command += ["--frames", f"1-{options.frames}"]
    return command + [os.path.join(folder, pattern_name(case, "in")), "-o",
                      os.path.join(out_folder, pattern_name(case, "out"))]


def check_outputs(case, options, out_folder, program):
    """Every frame written and nothing else: a render that skipped or
    misnamed frames would otherwise look fast."""
    expected = {file_name(case, "out", frame)
                for frame in range(1, frame_count(case, options) + 1)}
    written = set(os.listdir(out_folder))
    missing = sorted(expected - written)
    empty = sorted(name for name in expected & written
                   if os.path.getsize(os.path.join(out_folder, name)) == 0)
    if missing or empty or len(written) != len(expected):
        raise BenchError(
            f"{program} on {case.name}: wrote {len(written)} files for "
            f"{len(expected)} frames into {out_folder}; missing {missing[:3]}, empty {empty[:3]}")


def measure_once(program, command_for, case, options, folder):
    out_folder = os.path.join(folder, f"out-{program}")
    shutil.rmtree(out_folder, ignore_errors=True)
    os.makedirs(out_folder)
    command = command_for(case, options, folder, out_folder)
    run = run_checked(command, os.path.join(folder, f"{program}.log"))
    check_outputs(case, options, out_folder, program)
    return run


def measure(cases, options, folder):
    programs = [("tintora", tintora_command), ("oiiotool", oiiotool_command)]
    runs = {case.name: {"tintora": [], "oiiotool": []} for case in cases}
    for round_index in range(options.rounds):
        # Each round starts with the other program, so that neither always
        # finds the page cache warmed by the other.
        order = programs if round_index % 2 == 0 else programs[::-1]
        for case in cases:
            for program, command_for in order:
                run = measure_once(program, command_for, case, options, folder)
                runs[case.name][program].append(run)
                print(f"round {round_index + 1}/{options.rounds} {case.name} {program}: "
                      f"{run.seconds:.2f} s, {run.peak_bytes / MIB:.0f} MiB", file=sys.stderr)
    return runs


def summarise(case, options, runs):
    tintora = runs["tintora"]
    oiiotool = runs["oiiotool"]
    ratios = [t.seconds / o.seconds for t, o in zip(tintora, oiiotool)]
    ratio_goal = SEQUENCE_RATIO_GOAL if case.sequence else SINGLE_FILE_RATIO_GOAL
    frame_bytes = decoded_frame_bytes(case, options)
    memory_goal = MEMORY_GOAL_FRAMES * frame_bytes
    tintora_peak = max(run.peak_bytes for run in tintora)
    ratio = statistics.median(ratios)
    return {
        "case": case.name,
        "frames": frame_count(case, options),
        "decoded_frame_bytes": frame_bytes,
        "tintora_seconds": [run.seconds for run in tintora],
        "oiiotool_seconds": [run.seconds for run in oiiotool],
        "tintora_median_seconds": statistics.median(run.seconds for run in tintora),
        "oiiotool_median_seconds": statistics.median(run.seconds for run in oiiotool),
        "ratios": ratios,
        "median_ratio": ratio,
        "ratio_goal": ratio_goal,
        "ratio_goal_met": ratio <= ratio_goal,
        "tintora_peak_bytes": tintora_peak,
        "oiiotool_peak_bytes": max(run.peak_bytes for run in oiiotool),
        "memory_goal_bytes": memory_goal,
        "memory_goal_met": tintora_peak <= memory_goal,
    }


def verdict(met):
    return "met" if met else "missed"


def markdown_table(rows):
    lines = [
        "| case | frames | tintora s | oiiotool s | tintora/oiiotool | goal | "
        "tintora peak MiB | oiiotool peak MiB | 3 decoded frames MiB | memory goal |",
        "|---|--:|--:|--:|--:|---|--:|--:|--:|---|",
    ]
    for row in rows:
        memory_share = row["tintora_peak_bytes"] / row["memory_goal_bytes"]
        lines.append(
            f"| {row['case']} | {row['frames']} | {row['tintora_median_seconds']:.2f} | "
            f"{row['oiiotool_median_seconds']:.2f} | {row['median_ratio']:.2f} | "
            f"≤ {row['ratio_goal']:.1f} {verdict(row['ratio_goal_met'])} | "
            f"{row['tintora_peak_bytes'] / MIB:.0f} | {row['oiiotool_peak_bytes'] / MIB:.0f} | "
            f"{row['memory_goal_bytes'] / MIB:.1f} | "
            f"{memory_share:.2f}x, {verdict(row['memory_goal_met'])} |")
    return "\n".join(lines)


def write_json(path, settings, rows):
    text = json.dumps({"settings": settings, "cases": rows}, indent=2)
    if path == "-":
        print(text)
    else:
        with open(path, "w", encoding="utf-8") as out:
            out.write(text + "\n")


def check_programs(options):
    for program in (options.tintora, options.oiiotool):
        if shutil.which(program) is None:
            raise BenchError(f"{program}: no such program (see --tintora and --oiiotool)")


def main(argv):
    options = parse_arguments(argv)
    try:
        check_programs(options)
        if options.work_dir:
            os.makedirs(options.work_dir, exist_ok=True)
        folder = tempfile.mkdtemp(prefix="tintora-bench-", dir=options.work_dir)
    except (BenchError, OSError) as error:
        print(f"compare_with_copy: {error}", file=sys.stderr)
        return 1
    try:
        print(f"generating inputs in {folder}", file=sys.stderr)
        generate_inputs(options.cases, options, folder)
        runs = measure(options.cases, options, folder)
    except (BenchError, OSError) as error:
        print(f"compare_with_copy: {error}", file=sys.stderr)
        return 1
    finally:
        if options.keep:
            print(f"kept the files in {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    rows = [summarise(case, options, runs[case.name]) for case in options.cases]
    width, height = options.size
    settings = {
        "date": datetime.datetime.now().astimezone().isoformat(timespec="seconds"),
        "size": f"{width}x{height}",
        "frames": options.frames,
        "threads": options.threads,
        "rounds": options.rounds,
        "tintora": options.tintora,
        "oiiotool": options.oiiotool,
    }
    print(f"{settings['size']}, {options.frames} frames a sequence, {options.threads} threads, "
          f"{options.rounds} rounds; times are medians, ratios the median of each round's, "
          f"peaks the largest of the rounds\n")
    print(markdown_table(rows))
    if options.json:
        write_json(options.json, settings, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
