"""farm/tintora-dask on a real Dask cluster on loopback: a worker killed in
the middle of a chunk loses no frame and changes no byte, and a missing input
fails its frame alone.

Usage: farm_dask_test.py TINTORA TINTORA_DASK. Exits 77 (skipped) when
Debian's Dask distributed is not installed.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"
FRAMES = 30
CHUNKS = 10
# One frame at a time on one thread keeps a chunk of three frames running long
# enough for a worker to be killed in the middle of it.
RENDER_ARGS = ["--set", "master.hue=30", "--set", "reds.saturation=-40"]
RENDER_ARGS += ["--threads", "1", "--frames-in-flight", "1"]

started = []  # every process the test started, stopped whatever happens


def start(command, **kwargs):
    process = subprocess.Popen(command, start_new_session=True, **kwargs)
    started.append(process)
    return process


def stop_everything():
    for process in started:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def make_frames(folder):
    os.makedirs(folder)
    noise = "noise:type=uniform:min=0:max=0.3:seed={FRAME_NUMBER}"
    ramp = "fill:topleft=0.1,0.2,0.9:topright=0.9,0.5,0.1:bottomleft=0.1,0.8,0.3:bottomright=1,1,1"
    subprocess.run(
        ["oiiotool", "--frames", f"1-{FRAMES}", "--pattern", ramp, "1024x768", "3"]
        + ["--pattern", noise, "1024x768", "3", "--add", "-d", "half"]
        + ["-o", os.path.join(folder, "f.#.exr")],
        check=True,
    )


def frame_file(folder, frame):
    return os.path.join(folder, f"f.{frame:04d}.exr")


def frame_pattern(folder):
    return os.path.join(folder, "f.%04d.exr")


def read(path):
    with open(path, "rb") as file:
        return file.read()


def start_cluster(work, worker_count):
    """A scheduler and its workers, with their files in `work`: returns the
    scheduler's address, the workers and the scheduler."""
    os.makedirs(work, exist_ok=True)
    scheduler_file = os.path.join(work, "scheduler.json")
    scheduler = start(
        [PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0"]
        + ["--no-dashboard", "--dashboard-address", "127.0.0.1:0", "--scheduler-file", scheduler_file],
        stderr=subprocess.DEVNULL,
    )
    # The file may be seen before it is written whole: read until it parses.
    deadline = time.monotonic() + 60
    address = None
    while address is None:
        check(scheduler.poll() is None, f"the scheduler ended with {scheduler.returncode}")
        check(time.monotonic() < deadline, "the scheduler did not start")
        try:
            with open(scheduler_file) as file:
                address = json.load(file)["address"]
        except (OSError, ValueError, KeyError):
            time.sleep(0.1)
    workers = [
        start(
            [PYTHON, "-m", "distributed.cli.dask_worker", address, "--no-nanny"]
            + ["--nthreads", "1", "--no-dashboard", "--host", "127.0.0.1"]
            + ["--local-directory", os.path.join(work, f"worker{n}")],
            stderr=subprocess.DEVNULL,
        )
        for n in range(worker_count)
    ]
    from distributed import Client

    with Client(address, timeout=60) as client:
        client.wait_for_workers(worker_count, timeout=60)
    return address, workers, scheduler


def process_state(pid):
    """(state letter, parent pid) of a process, None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            fields = file.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return fields[0], int(fields[1])


def renders_of(pid, program):
    """The pids of pid's children running `program`."""
    result = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        state = process_state(entry)
        if state is None or state[1] != pid:
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                arguments = file.read().split(b"\0")
        except OSError:
            continue
        if os.fsencode(program) in arguments:
            result.append(int(entry))
    return result


def kill_when_rendering(workers, farm, tintora, victim=None, ready=lambda: True):
    """SIGKILLs `victim` (by default the worker) as soon as one of the workers
    is seen running tintora once ready() holds; returns that tintora's pid."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and farm.poll() is None:
        for worker in workers:
            renders = renders_of(worker.pid, tintora) if ready() else []
            if renders:
                killed = victim or worker
                os.kill(killed.pid, signal.SIGKILL)
                killed.wait()
                return renders[0]
        time.sleep(0.01)
    raise AssertionError("no worker was seen rendering a chunk")


def test_killed_worker_loses_nothing(tintora, farm_tool, work, inputs, reference, cluster):
    address, workers, _ = cluster
    output = os.path.join(work, "farm")
    os.makedirs(output)
    farm = start(
        [farm_tool, frame_pattern(inputs), os.path.join(output, "f.#.exr")]
        + ["--frames", f"1-{FRAMES}", "--chunks", str(CHUNKS), "--scheduler", address]
        + ["--tintora", tintora, "--"]
        + RENDER_ARGS,
        stdout=subprocess.PIPE,
        text=True,
    )
    orphan = kill_when_rendering(workers, farm, tintora)
    written_at_kill = len(os.listdir(output))
    log, _ = farm.communicate(timeout=240)
    print(log)
    check(farm.returncode == 0, f"tintora-dask exited {farm.returncode}")
    check(written_at_kill < FRAMES, "the worker was killed after the last frame")
    check(sorted(os.listdir(output)) == sorted(os.listdir(reference)), "other files than the frames")
    for frame in range(1, FRAMES + 1):
        check(
            read(frame_file(output, frame)) == read(frame_file(reference, frame)),
            f"frame {frame} differs from the one-machine render",
        )
    state = process_state(orphan)
    check(state is None or state[0] == "Z", "the killed worker's tintora still runs")


def test_missing_input_fails_its_frame(tintora, farm_tool, work, inputs):
    partial = os.path.join(work, "partial")
    shutil.copytree(inputs, partial)
    os.remove(frame_file(partial, 15))
    output = os.path.join(work, "partial_out")
    os.makedirs(output)
    # Without --scheduler: the tool's own local cluster.
    farm = subprocess.run(
        [farm_tool, frame_pattern(partial), frame_pattern(output)]
        + ["--frames", f"1-{FRAMES}", "--frames-per-chunk", "5", "--workers", "2"]
        + ["--tintora", tintora, "--"]
        + RENDER_ARGS,
        stdout=subprocess.PIPE,
        text=True,
        timeout=240,
    )
    print(farm.stdout)
    check(farm.returncode == 1, f"a missing frame gave exit {farm.returncode}, not 1")
    failed = [line for line in farm.stdout.splitlines() if line.startswith("failed:")]
    check(len(failed) == 1 and "frame 15 " in failed[0], f"the failed frames: {failed}")
    check(len(os.listdir(output)) == FRAMES - 1, "the other frames were not all written")


def test_bad_arguments_exit_2(tintora, farm_tool, work, address):
    inputs = [frame_pattern(os.path.join(work, "in")), frame_pattern(work), "--tintora", tintora]
    # The tool's own refusals are one line; tintora's come back in the
    # chunks' lines and the summary.
    cases = [
        (["--frames", "1-x"], "1-x", True),
        (["--frames", "²"], "²", True),
        (["--frames", "1-4x²"], "1-4x²", True),
        (["--frames", "1-4", "--chunks", "0"], "--chunks 0", True),
        (["--frames", "1-4", "--chunks", "two"], "--chunks", True),
        (["--frames", "1-4", "--worker-timeout", "0"], "--worker-timeout 0", True),
        (["--chunks", "2"], "--frames", True),
        # Refused by tintora itself, on the workers.
        (["--frames", "1-4", "--scheduler", address, "--", "--bogus"], "--bogus", False),
    ]
    for arguments, named, one_line in cases:
        farm = subprocess.run(
            [farm_tool] + inputs + arguments, capture_output=True, text=True, timeout=120
        )
        said = farm.stdout + farm.stderr
        check(farm.returncode == 2, f"{arguments} gave exit {farm.returncode}, not 2: {said}")
        check(named in said, f"{arguments}: the message does not name {named}: {said}")
        check("Traceback" not in said, f"{arguments}: a traceback: {said}")
        if one_line:
            check(
                farm.stdout == "" and farm.stderr.startswith("tintora-dask: ")
                and farm.stderr.count("\n") == 1,
                f"{arguments}: not one line: {said}",
            )


def check_chunks_said(log, gave_up):
    """Each chunk is said once: as finished ("[1/10] chunk 3/10: ...") or in
    `gave_up`, the line "failed: chunks 3, 4: why" naming those not run."""
    not_run = {int(number) for number in gave_up.split(":")[1].replace("chunks", "").split(",")}
    finished = {
        int(line.split("chunk ")[1].split("/")[0]) for line in log.splitlines() if line.startswith("[")
    }
    check(finished and not_run and not finished & not_run, f"finished {finished}, not run {not_run}")
    check(finished | not_run == set(range(1, CHUNKS + 1)), f"chunks unaccounted for: {log}")


def run_until_killed(tintora, farm_tool, work, name, inputs, reference, victim_of):
    """Runs the tool on a cluster of its own of one worker, SIGKILLs what
    victim_of(worker, scheduler) names while the worker renders, and returns
    the tool's exit status and output. Every frame written is whole: the one
    `tintora render` gives."""
    folder = os.path.join(work, name)
    address, workers, scheduler = start_cluster(folder, 1)
    output = os.path.join(folder, "out")
    os.makedirs(output)
    farm = start(
        [farm_tool, frame_pattern(inputs), frame_pattern(output), "--frames", f"1-{FRAMES}"]
        + ["--chunks", str(CHUNKS), "--scheduler", address, "--tintora", tintora]
        + ["--worker-timeout", "2", "--"]
        + RENDER_ARGS,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    # After the first chunk's frames, so that some chunks finish and others
    # do not.
    first_chunk = FRAMES // CHUNKS
    kill_when_rendering(
        workers,
        farm,
        tintora,
        victim_of(workers[0], scheduler),
        ready=lambda: len(os.listdir(output)) > first_chunk,
    )
    log, errors = farm.communicate(timeout=240)
    print(log + errors)
    check("Traceback" not in errors, f"{name}: a traceback: {errors}")
    # A frame is renamed into place whole; a killed worker's tintora may
    # still be writing its next one, under a temporary name.
    for file in os.listdir(reference):
        if os.path.exists(os.path.join(output, file)):
            check(
                read(os.path.join(output, file)) == read(os.path.join(reference, file)),
                f"{name}: {file} is not the one-machine render",
            )
    return farm.returncode, log, address


def test_only_worker_killed(tintora, farm_tool, work, inputs, reference):
    """With no worker left for --worker-timeout seconds the tool ends, with
    status 1, naming each chunk not run; the others are said as finished."""
    status, log, _ = run_until_killed(
        tintora, farm_tool, work, "no-worker", inputs, reference, lambda worker, _: worker
    )
    check(status == 1, f"no worker left gave exit {status}, not 1")
    gave_up = [line for line in log.splitlines() if "no worker for 2 s" in line]
    check(len(gave_up) == 1 and gave_up[0].startswith("failed: chunks "), f"gave up: {gave_up}")
    check_chunks_said(log, gave_up[0])


def test_scheduler_killed(tintora, farm_tool, work, inputs, reference):
    """A lost scheduler is said once, naming it and the chunks not run."""
    status, log, address = run_until_killed(
        tintora, farm_tool, work, "no-scheduler", inputs, reference, lambda _, scheduler: scheduler
    )
    check(status == 1, f"a lost scheduler gave exit {status}, not 1")
    named = [line for line in log.splitlines() if address in line]
    check(len(named) == 1 and named[0].startswith("failed: chunks "), f"lost: {named}")
    check(" lost:" not in log, "chunks said lost one by one")
    check_chunks_said(log, named[0])


def test_settings_reach_every_worker(tintora, farm_tool, work, inputs, address):
    """A library look goes by its name and a preset file relative to the
    client's folder by its absolute path, to workers that run elsewhere; each
    frame is the one `tintora render` gives."""
    client_folder = os.path.join(work, "client")
    os.makedirs(client_folder)
    with open(os.path.join(client_folder, "look.json"), "w") as file:
        json.dump({"reds": {"hue": 25, "saturation": -30}}, file)
    # The reference names the file as the farm hands it on, since an output
    # records the look it was given.
    look_file = os.path.join(client_folder, "look.json")
    cases = [
        ("look-name", ["--preset", "teal-orange"], ["--preset", "teal-orange"]),
        ("look-file", ["--preset=look.json"], ["--preset", look_file]),
    ]
    for name, settings, reference_settings in cases:
        output = os.path.join(work, name)
        reference = os.path.join(work, name + "-reference")
        os.makedirs(output)
        os.makedirs(reference)
        subprocess.run(
            [tintora, "render", frame_pattern(inputs), frame_pattern(reference), "--frames", "1-4"]
            + reference_settings,
            cwd=client_folder,
            stdout=subprocess.DEVNULL,
            check=True,
        )
        farm = subprocess.run(
            [farm_tool, frame_pattern(inputs), frame_pattern(output), "--frames", "1-4", "--chunks", "2"]
            + ["--scheduler", address, "--tintora", tintora, "--"]
            + settings,
            cwd=client_folder,
            stdout=subprocess.PIPE,
            text=True,
            timeout=120,
        )
        print(farm.stdout)
        check(farm.returncode == 0, f"{settings}: tintora-dask exited {farm.returncode}")
        for frame in range(1, 5):
            check(
                read(frame_file(output, frame)) == read(frame_file(reference, frame)),
                f"{settings}: frame {frame} differs from the one-machine render",
            )


def test_signal_after_the_last_frame(tintora, farm_tool, work, inputs, address):
    """A chunk whose tintora is signalled after its summary is finished: it is
    not run again, and the run succeeds. A tintora signalled before its last
    frame is still run again."""
    signalled = os.path.join(work, "signalled-tintora")
    with open(signalled, "w") as file:
        file.write(f'#!/bin/sh\n"{tintora}" "$@"\nkill -TERM $$\n')
    os.chmod(signalled, 0o755)
    output = os.path.join(work, "signalled")
    os.makedirs(output)
    farm = subprocess.run(
        [farm_tool, frame_pattern(inputs), frame_pattern(output), "--frames", "1-4", "--chunks", "2"]
        + ["--scheduler", address, "--tintora", signalled, "--retries", "0", "--"]
        + RENDER_ARGS,
        stdout=subprocess.PIPE,
        text=True,
        timeout=120,
    )
    print(farm.stdout)
    check(farm.returncode == 0, f"a signal after the last frame gave exit {farm.returncode}")
    check("4 written, 0 skipped, 0 failed" in farm.stdout, "the frames were not all written")

    # Stopped before it started rendering: the summary is not there.
    stopped = os.path.join(work, "stopped-tintora")
    with open(stopped, "w") as file:
        file.write("#!/bin/sh\nkill -TERM $$\n")
    os.chmod(stopped, 0o755)
    farm = subprocess.run(
        [farm_tool, frame_pattern(inputs), frame_pattern(output), "--frames", "1-4", "--chunks", "2"]
        + ["--scheduler", address, "--tintora", stopped, "--retries", "0"],
        stdout=subprocess.PIPE,
        text=True,
        timeout=120,
    )
    print(farm.stdout)
    check(farm.returncode == 1, f"a stopped chunk gave exit {farm.returncode}, not 1")
    check("chunks 1, 2" in farm.stdout, "the stopped chunks are not named")


def main(tintora, farm_tool):
    if subprocess.run([PYTHON, "-c", "import distributed"], check=False).returncode != 0:
        print(f"{PYTHON} has no Dask distributed (python3-distributed): skipped")
        return 77
    tintora = os.path.abspath(tintora)
    work = tempfile.mkdtemp(prefix="farm_dask.", dir=os.getcwd())
    # Dask's own files (the local cluster's worker folders and their locks)
    # go under the test's folder, not the machine's shared /tmp, where
    # another checkout's run of this test keeps its own.
    os.environ["DASK_TEMPORARY_DIRECTORY"] = work
    try:
        inputs = os.path.join(work, "in")
        make_frames(inputs)
        reference = os.path.join(work, "reference")
        os.makedirs(reference)
        subprocess.run(
            [tintora, "render", frame_pattern(inputs), frame_pattern(reference)]
            + ["--frames", f"1-{FRAMES}"]
            + RENDER_ARGS,
            stdout=subprocess.DEVNULL,
            check=True,
        )
        cluster = start_cluster(work, 3)
        test_killed_worker_loses_nothing(tintora, farm_tool, work, inputs, reference, cluster)
        test_bad_arguments_exit_2(tintora, farm_tool, work, cluster[0])
        test_settings_reach_every_worker(tintora, farm_tool, work, inputs, cluster[0])
        test_signal_after_the_last_frame(tintora, farm_tool, work, inputs, cluster[0])
        test_missing_input_fails_its_frame(tintora, farm_tool, work, inputs)
        test_only_worker_killed(tintora, farm_tool, work, inputs, reference)
        test_scheduler_killed(tintora, farm_tool, work, inputs, reference)
    finally:
        stop_everything()
        shutil.rmtree(work, ignore_errors=True)
    print("farm_dask: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
