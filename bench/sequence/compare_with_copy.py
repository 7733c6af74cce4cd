#!/usr/bin/python3
"""Times `tintora render` against `oiiotool IN -o OUT` on the same files.

oiiotool only decodes and encodes, so its time is the floor of file work a
render cannot avoid; the ratio tintora/oiiotool says how much the effect and
the way frames are scheduled cost on top of it. tintora makes every file it
writes durable (fsync) before it is put in place, so the copy is also timed
made as durable (oiiotool, then `sync` of what it wrote), and a sequence is
also copied by N oiiotool processes at once, each a share of the frames and
made durable, for each N of --parallel: the floor a user reaches without
tintora. A sequence is also rendered by ffmpeg's lut3d filter with the look
exported by `tintora lut` as a .cube, written in the file's own depth and
compression and made durable the same way: another program a user might
reach for, doing different work (a LUT interpolates), so only its time and
memory are compared. Every program runs in turn, round by round, so that a
machine busy with other work slows each alike; --baseline names another
tintora (an older build) to run in the same rounds.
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
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_arguments import parse_positive  # noqa: E402

# A sequence against the best parallel durable copy, a single file against
# the durable copy.
SEQUENCE_RATIO_GOAL = 0.9
SINGLE_FILE_RATIO_GOAL = 1.0
# A render should hold no more than this many decoded frames at once.
MEMORY_GOAL_FRAMES = 3
BYTES_PER_CHANNEL = {"uint8": 1, "uint10": 2, "uint16": 2, "half": 2, "float": 4}
MIB = 1024 * 1024
# The look every render applies; ffmpeg applies it through a LUT of it.
LOOK = ["--set", "master.hue=30"]
# tintora lut's own size at float depth, the closest to the render; ffmpeg
# 5.1's lut3d reads it, and at 4K was no faster with 33 points.
LUT_SIZE = 65


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    extension: str
    channels: int
    data_format: str  # as oiiotool -d names it
    compression: str  # empty for the format's only one
    sequence: bool


@dataclasses.dataclass(frozen=True)
class FfmpegWriter:
    encoder: str
    pixel_format: str  # the file's depth kept from decoder to encoder
    options: tuple = ()


# How ffmpeg writes each sequence case: the depth and compression of the case.
# (Its TIFF encoder has no predictor: its 16-bit files come out a tenth larger.)
FFMPEG_WRITERS = {
    "seq_exr_half_zip": FfmpegWriter("exr", "gbrapf32le", ("-format", "half",
                                                            "-compression", "zip16")),
    "seq_exr_float_zip": FfmpegWriter("exr", "gbrapf32le", ("-format", "float",
                                                             "-compression", "zip16")),
    "seq_tiff16_zip": FfmpegWriter("tiff", "rgb48le", ("-compression_algo", "deflate")),
    "seq_dpx10": FfmpegWriter("dpx", "gbrp10le"),
    # Each row's filter chosen as libpng chooses it: without, ffmpeg writes a
    # third more bytes in less time.
    "seq_png8": FfmpegWriter("png", "rgb24", ("-pred", "mixed")),
}
CANNOT_WRITE = "ffmpeg cannot write it"


CASES = [
    Case("seq_exr_half_zip", "exr", 4, "half", "zip", True),
    Case("seq_exr_float_zip", "exr", 4, "float", "zip", True),
    Case("seq_tiff16_zip", "tif", 3, "uint16", "zip", True),
    Case("seq_dpx10", "dpx", 3, "uint10", "", True),
    Case("seq_png8", "png", 3, "uint8", "", True),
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


def parse_counts(text):
    counts = [int(part) for part in text.split(",") if part.isdigit() and int(part) > 0]
    if not counts or len(counts) != len(text.split(",")):
        raise argparse.ArgumentTypeError(f"{text}: expected whole numbers from 1, such as 2,4,8")
    return counts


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
    parser.add_argument("--ffmpeg", default="ffmpeg",
                        help="the ffmpeg program, which renders each sequence through its lut3d "
                        f"filter with a {LUT_SIZE}-point .cube of the look (default: %(default)s)")
    parser.add_argument("--no-ffmpeg", action="store_true",
                        help="leave ffmpeg out of the sequences' peers")
    parser.add_argument("--baseline", metavar="TINTORA",
                        help="another tintora program timed in the same rounds (an older build)")
    parser.add_argument("--parallel", type=parse_counts, default=[2, 4, 8],
                        help="numbers of oiiotool processes copying a sequence at once, each "
                        "with threads/N threads (default: 2,4,8)")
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
    return run_at_once([[command]], log_path)


def run_chain(chain, log_path):
    """Runs the commands one after another; returns the largest peak."""
    peak = 0
    with open(log_path, "wb") as log:
        for command in chain:
            child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            if child.returncode != 0:
                log.flush()
                with open(log_path, "rb") as said:
                    text = said.read()[-2000:].decode(errors="replace").strip()
                raise BenchError(f"{' '.join(command)} exited with {child.returncode}:\n{text}")
            peak = max(peak, usage.ru_maxrss * 1024)  # Linux gives kilobytes
    return peak


def run_at_once(chains, log_path):
    """Runs the chains of commands at once; returns the wall time until the
    last ends and the sum of their peaks (they are resident together)."""
    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(chains)) as pool:
        peaks = [pool.submit(run_chain, chain, f"{log_path}.{index}")
                 for index, chain in enumerate(chains)]
        peak = sum(future.result() for future in peaks)
    return Run(time.perf_counter() - start, peak)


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


def tintora_command(program):
    def command_for(case, options, folder, out_folder):
        command = [program, "render", os.path.join(folder, pattern_name(case, "in")),
                   os.path.join(out_folder, pattern_name(case, "out"))]
        if case.sequence:
            command += ["--frames", f"1-{options.frames}"]
        return [[command + LOOK + ["--threads", str(options.threads)]]]
    return command_for


def filter_value(text):
    """Escapes text as a filter option's value inside a filter graph: ffmpeg
    takes one level of escaping off the graph, another off the option."""
    for special in ("\\':", "\\'[],;"):
        text = "".join("\\" + c if c in special else c for c in text)
    return text


def ffmpeg_command(case, options, folder, out_folder):
    """ffmpeg applying the look's LUT to the sequence with the same threads
    (decoder, filter, encoder), then making what it wrote durable."""
    writer = FFMPEG_WRITERS[case.name]
    frames = list(range(1, frame_count(case, options) + 1))
    threads = str(options.threads)
    command = [options.ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
               "-filter_threads", threads,
               "-threads", threads, "-start_number", "1",
               "-i", os.path.join(folder, pattern_name(case, "in")),
               "-vf", f"lut3d=file={filter_value(options.lut)}:interp=tetrahedral",
               "-frames:v", str(len(frames)), "-threads", threads,
               "-c:v", writer.encoder, "-pix_fmt", writer.pixel_format, *writer.options,
               "-start_number", "1", os.path.join(out_folder, pattern_name(case, "out"))]
    return [[command, sync_command(case, out_folder, frames)]]


def copy_command(case, options, folder, out_folder, frames, threads):
    command = [options.oiiotool, "--threads", str(threads)]
    if case.sequence:
        command += ["--frames", f"{frames[0]}-{frames[-1]}"]
    return command + [os.path.join(folder, pattern_name(case, "in")), "-o",
                      os.path.join(out_folder, pattern_name(case, "out"))]


def oiiotool_command(case, options, folder, out_folder):
    frames = list(range(1, frame_count(case, options) + 1))
    return [[copy_command(case, options, folder, out_folder, frames, options.threads)]]


def sync_command(case, out_folder, frames):
    return ["sync", "--"] + [os.path.join(out_folder, file_name(case, "out", frame))
                             for frame in frames]


def durable_command(copies):
    """`copies` oiiotool processes at once, each copying its share of the
    frames with threads/copies threads and then making them durable."""
    def command_for(case, options, folder, out_folder):
        frames = list(range(1, frame_count(case, options) + 1))
        count = min(copies, len(frames))
        threads = max(1, options.threads // count)
        shares = [frames[len(frames) * k // count:len(frames) * (k + 1) // count]
                  for k in range(count)]
        return [[copy_command(case, options, folder, out_folder, share, threads),
                 sync_command(case, out_folder, share)] for share in shares]
    return command_for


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
    chains = command_for(case, options, folder, out_folder)
    run = run_at_once(chains, os.path.join(folder, f"{program}.log"))
    check_outputs(case, options, out_folder, program)
    return run


def programs_for(case, options):
    programs = [("tintora", tintora_command(options.tintora))]
    if options.baseline:
        programs.append(("baseline", tintora_command(options.baseline)))
    programs += [("oiiotool", oiiotool_command), ("durable", durable_command(1))]
    if case.sequence:
        programs += [(f"parallel-{n}", durable_command(n)) for n in options.parallel if n > 1]
        if ffmpeg_writes(case, options):
            programs.append(("ffmpeg", ffmpeg_command))
    return programs


def ffmpeg_asked(cases, options):
    return not options.no_ffmpeg and any(case.sequence for case in cases)


def ffmpeg_writes(case, options):
    return (case.sequence and not options.no_ffmpeg and
            FFMPEG_WRITERS[case.name].encoder in options.ffmpeg_encoders)


def ffmpeg_encoders(options):
    """The names of the encoders ffmpeg was built with."""
    listed = subprocess.run([options.ffmpeg, "-hide_banner", "-encoders"], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    if listed.returncode != 0:
        raise BenchError(f"{options.ffmpeg} -encoders exited with {listed.returncode}: "
                         f"{listed.stderr.strip()[-500:]}")
    # After the legend, one line an encoder: its capabilities, its name.
    lines = listed.stdout.split(" ------\n", 1)[-1].splitlines()
    return {line.split()[1] for line in lines if len(line.split()) > 1}


def export_lut(options, folder):
    path = os.path.join(folder, f"look-{LUT_SIZE}.cube")
    run_checked([options.tintora, "lut", *LOOK, "--size", str(LUT_SIZE), "-o", path],
                os.path.join(folder, "lut.log"))
    return path


def measure(cases, options, folder):
    runs = {case.name: {name: [] for name, _ in programs_for(case, options)} for case in cases}
    for round_index in range(options.rounds):
        for case in cases:
            # Each round starts with another program, so that none always
            # finds the page cache warmed by the one before.
            programs = programs_for(case, options)
            shift = round_index % len(programs)
            for program, command_for in programs[shift:] + programs[:shift]:
                run = measure_once(program, command_for, case, options, folder)
                runs[case.name][program].append(run)
                print(f"round {round_index + 1}/{options.rounds} {case.name} {program}: "
                      f"{run.seconds:.2f} s, {run.peak_bytes / MIB:.0f} MiB", file=sys.stderr)
    return runs


def median_seconds(runs):
    return statistics.median(run.seconds for run in runs)


def spread(runs):
    seconds = [run.seconds for run in runs]
    return {"median": statistics.median(seconds), "min": min(seconds), "max": max(seconds)}


def summarise(case, options, runs):
    tintora = runs["tintora"]
    # The best parallel copy: the count whose median is lowest (one copy for
    # a single file).
    parallel = {name: median_seconds(found) for name, found in runs.items()
                if name.startswith("parallel-") or name == "durable"}
    best = min(parallel, key=parallel.get)
    floor = runs[best] if case.sequence else runs["durable"]
    ratios = {name: statistics.median(t.seconds / o.seconds for t, o in zip(tintora, found))
              for name, found in runs.items() if name != "tintora"}
    ratio_goal = SEQUENCE_RATIO_GOAL if case.sequence else SINGLE_FILE_RATIO_GOAL
    ratio = statistics.median(t.seconds / o.seconds for t, o in zip(tintora, floor))
    frame_bytes = decoded_frame_bytes(case, options)
    # An OpenEXR sequence may hold three decoded frames; every other format
    # no more than oiiotool holds copying it.
    oiiotool_peak = max(run.peak_bytes for run in runs["oiiotool"])
    frames_goal = MEMORY_GOAL_FRAMES * frame_bytes
    memory_goal = frames_goal if case.extension == "exr" or not case.sequence else oiiotool_peak
    tintora_peak = max(run.peak_bytes for run in tintora)
    return {
        "case": case.name,
        "frames": frame_count(case, options),
        "decoded_frame_bytes": frame_bytes,
        "seconds": {name: [run.seconds for run in found] for name, found in runs.items()},
        "spread": {name: spread(found) for name, found in runs.items()},
        "peak_bytes": {name: max(run.peak_bytes for run in found)
                       for name, found in runs.items()},
        "tintora_median_seconds": median_seconds(tintora),
        "oiiotool_median_seconds": median_seconds(runs["oiiotool"]),
        "ratios": ratios,
        "median_ratio": ratios["oiiotool"],
        "floor": best if case.sequence else "durable",
        "floor_ratio": ratio,
        "ratio_goal": ratio_goal,
        "ratio_goal_met": ratio <= ratio_goal,
        "tintora_peak_bytes": tintora_peak,
        "oiiotool_peak_bytes": oiiotool_peak,
        "memory_goal_bytes": memory_goal,
        "memory_goal_met": tintora_peak <= memory_goal,
        "ffmpeg": ffmpeg_summary(case, options, runs, ratios),
    }


def ffmpeg_summary(case, options, runs, ratios):
    """ffmpeg's figures for a sequence, or why there are none."""
    if not case.sequence or options.no_ffmpeg:
        return None
    writer = FFMPEG_WRITERS[case.name]
    found = {"encoder": writer.encoder, "pixel_format": writer.pixel_format,
             "options": list(writer.options), "lut_size": LUT_SIZE}
    if "ffmpeg" not in runs:
        return found | {"written": False, "note": f"{CANNOT_WRITE} (no {writer.encoder} encoder)"}
    return found | {"written": True, "median_seconds": median_seconds(runs["ffmpeg"]),
                    "peak_bytes": max(run.peak_bytes for run in runs["ffmpeg"]),
                    "tintora_ratio": ratios["ffmpeg"]}


def verdict(met):
    return "met" if met else "missed"


def seconds_cell(row, name):
    found = row["spread"].get(name)
    if found is None:
        return "-"
    return f"{found['median']:.2f} ({found['min']:.2f}-{found['max']:.2f})"


def markdown_table(rows, baseline):
    names = ["tintora"] + (["baseline"] if baseline else []) + ["oiiotool", "durable"]
    lines = [
        "| case | frames | " + " | ".join(f"{name} s" for name in names) +
        " | best parallel s | tintora/" + " | tintora/".join(names[1:]) +
        " | tintora/floor | goal | " + " | ".join(f"{name} MiB" for name in names) +
        " | floor MiB | memory goal MiB | memory |",
        "|---|--:|" + "--:|" * (len(names) + 1 + len(names) - 1 + 1) + "---|" +
        "--:|" * (len(names) + 2) + "---|",
    ]
    for row in rows:
        floor = row["floor"]
        best = f"{seconds_cell(row, floor)} {floor}" if row["frames"] > 1 else "-"
        cells = [row["case"], str(row["frames"])] + [seconds_cell(row, n) for n in names]
        cells += [best] + [f"{row['ratios'][n]:.2f}" for n in names[1:]]
        cells += [f"{row['floor_ratio']:.2f}",
                  f"≤ {row['ratio_goal']:.1f} {verdict(row['ratio_goal_met'])}"]
        cells += [f"{row['peak_bytes'][n] / MIB:.0f}" for n in names]
        cells += [f"{row['peak_bytes'][floor] / MIB:.0f}", f"{row['memory_goal_bytes'] / MIB:.0f}",
                  verdict(row["memory_goal_met"])]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def ffmpeg_table(rows):
    lines = ["| case | ffmpeg writes | ffmpeg s | ffmpeg MiB | tintora s | tintora/ffmpeg |",
             "|---|---|--:|--:|--:|--:|"]
    for row in rows:
        found = row["ffmpeg"]
        if found is None:
            continue
        writes = " ".join([found["encoder"], found["pixel_format"]] + found["options"])
        if found["written"]:
            cells = [writes, seconds_cell(row, "ffmpeg"), f"{found['peak_bytes'] / MIB:.0f}",
                     seconds_cell(row, "tintora"), f"{found['tintora_ratio']:.2f}"]
        else:
            cells = [found["note"], "-", "-", seconds_cell(row, "tintora"), "-"]
        lines.append("| " + " | ".join([row["case"]] + cells) + " |")
    return "\n".join(lines)


def write_json(path, settings, rows):
    text = json.dumps({"settings": settings, "cases": rows}, indent=2)
    if path == "-":
        print(text)
    else:
        with open(path, "w", encoding="utf-8") as out:
            out.write(text + "\n")


def check_programs(options):
    for program in (options.tintora, options.oiiotool, options.baseline or options.tintora, "sync"):
        if shutil.which(program) is None:
            raise BenchError(f"{program}: no such program (see --tintora and --oiiotool)")
    if ffmpeg_asked(options.cases, options) and shutil.which(options.ffmpeg) is None:
        raise BenchError(f"{options.ffmpeg}: no such program (see --ffmpeg, or --no-ffmpeg to "
                         "leave it out)")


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
        options.ffmpeg_encoders = set()
        if ffmpeg_asked(options.cases, options):
            options.ffmpeg_encoders = ffmpeg_encoders(options)
            options.lut = export_lut(options, folder)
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
        "baseline": options.baseline,
        "oiiotool": options.oiiotool,
        "parallel": options.parallel,
        "ffmpeg": None if options.no_ffmpeg else options.ffmpeg,
        "lut_size": None if options.no_ffmpeg else LUT_SIZE,
        "load_average": os.getloadavg(),
    }
    load = settings["load_average"]
    print(f"{settings['size']}, {options.frames} frames a sequence, {options.threads} threads, "
          f"{options.rounds} rounds, load average at the end {load[0]:.1f} / {load[1]:.1f} / "
          f"{load[2]:.1f}; times are medians (min-max), ratios the median of each round's, "
          f"peaks the largest of the rounds (of a parallel copy, its processes' summed); the "
          f"floor is the best parallel copy for a sequence, the durable copy for a file\n")
    print(markdown_table(rows, options.baseline))
    if ffmpeg_asked(options.cases, options):
        print(f"\nThe sequences against ffmpeg's lut3d (tetrahedral) with a {LUT_SIZE}-point .cube "
              "of the look from `tintora lut`, then `sync`; the encoder, pixel format and options "
              "keep each file's depth and compression:\n")
        print(ffmpeg_table(rows))
    if options.json:
        write_json(options.json, settings, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
