"""The frei0r filter in the real hosts that load it: ffmpeg, melt (MLT) and
gst-launch-1.0 (GStreamer). Every frame they write must equal `tintora
render` of the same frame with the same settings, bit for bit.

    test_frei0r_hosts.py TINTORA FREI0R_DIR

Frames move between PNG files and raw RGBA through ffmpeg, which copies
8-bit RGBA exactly, so that numpy compares the samples themselves."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

TINTORA = ""
FREI0R_DIR = ""
WIDTH, HEIGHT = 48, 32


def run(args, plugin=None):
    env = host_env()
    if plugin is not None:
        env["TINTORA_PLUGIN"] = str(plugin)
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env,
                          timeout=120)


def host_env():
    env = dict(os.environ)
    env["FREI0R_PATH"] = FREI0R_DIR
    env.pop("TINTORA_PLUGIN", None)
    env["GST_REGISTRY"] = str(Path(WORK.name) / "gst-registry.bin")
    return env


def checked(args):
    result = run(args)
    if result.returncode != 0:
        raise AssertionError(f"{args[0]} failed ({result.returncode}): {result.stderr}")
    return result


def raw_frames(path):
    """An image or video file's frames as uint8 RGBA arrays."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-f", "rawvideo",
                             "-pix_fmt", "rgba", "-"], capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr.decode()
    return np.frombuffer(result.stdout, np.uint8).reshape(-1, HEIGHT, WIDTH, 4)


def write_png(pixels, path):
    """A uint8 HxWx4 array as an RGBA PNG, exactly."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
                             "-s", f"{WIDTH}x{HEIGHT}", "-i", "-", "-y", str(path)],
                            input=pixels.tobytes(), capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr.decode()


def chart(seed):
    """Every hue at several saturations and lightnesses, alpha varying."""
    rng = np.random.default_rng(seed)
    pixels = rng.integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)
    pixels[:, :, 3] = np.maximum(pixels[:, :, 3], 1)
    pixels[0, :, 3] = 0  # colour under no alpha stays what it is
    return pixels


def reference(frame_png, out_png, *args):
    checked([TINTORA, "render", frame_png, "-o", out_png, "--alpha", "straight", "--force",
             *args])
    return raw_frames(out_png)[0]


class Frei0rHosts(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(dir=WORK.name))

    def path(self, name):
        return self.dir / name

    def ffmpeg_filter(self, source, params, out, plugin=None):
        return run(["ffmpeg", "-v", "error", "-i", source, "-vf",
                    f"frei0r=filter_name=tintora:filter_params={params}", "-f", "rawvideo",
                    "-pix_fmt", "rgba", "-y", out], plugin)

    # frei0r's parameters in index order: look, then hue, saturation and
    # lightness of master, reds ... magentas, then colourise, then the mix
    # (left out unless given, as a host that knew none would leave it).
    @staticmethod
    def params(look="", amounts=None, colorize=None, mix=None):
        values = ["0.5"] * 21
        for index, value in (amounts or {}).items():
            values[index] = value
        tail = colorize or ["n", "0", "0.25", "0.5"]
        return "|".join([look] + values + tail + ([mix] if mix is not None else []))

    def test_ffmpeg_stills_equal_the_program(self):
        # (filter_params, the same settings for the program)
        cases = [
            (self.params(), []),
            (self.params("teal-orange"), ["--preset", "teal-orange"]),
            # master hue +90, reds saturation +40 on the look (15 + 40), greens
            # lightness -100 (the lowest).
            (self.params("teal-orange", {0: "0.75", 4: "0.7", 11: "0"}),
             ["--preset", "teal-orange", "--set", "master.hue=90", "--set", "reds.saturation=55",
              "--set", "greens.lightness=-100"]),
            # Held at the control's limit: yellows' 20 + 100.
            (self.params("teal-orange", {7: "1"}),
             ["--preset", "teal-orange", "--set", "yellows.saturation=100"]),
            # Beyond 0..1 is clamped; NaN keeps the value it had (the default).
            (self.params("", {1: "7.5", 2: "-3", 0: "nan"}),
             ["--set", "master.saturation=100", "--set", "master.lightness=-100"]),
            # Colourise from the parameters, over a look without it.
            (self.params("vivid", colorize=["y", "0.5", "0.6", "0.4"]),
             ["--preset", "vivid", "--set", "colorize.enabled=1", "--set", "colorize.hue=180",
              "--set", "colorize.saturation=60", "--set", "colorize.lightness=-20"]),
            # Off, the look's colourise stays.
            (self.params("sepia"), ["--preset", "sepia"]),
            # The mix, as the program's.
            (self.params("teal-orange", mix="0.5"), ["--preset", "teal-orange", "--mix", "0.5"]),
            (self.params("vivid", {1: "0.8"}, mix="0"),
             ["--preset", "vivid", "--set", "master.saturation=60", "--mix", "0"]),
        ]
        frame = self.path("frame.png")
        write_png(chart(1), frame)
        for params, settings in cases:
            with self.subTest(params=params):
                result = self.ffmpeg_filter(frame, params, self.path("out.rgba"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
                want = reference(frame, self.path("want.png"), *settings)
                np.testing.assert_array_equal(got, want)

    def test_a_preset_file_as_the_look(self):
        look = self.path("my look.json")
        look.write_text('{"blues": {"hue": 40, "saturation": -60}, "master": {"lightness": 7}}')
        frame = self.path("frame.png")
        write_png(chart(2), frame)
        # ffmpeg's option syntax takes ':' and '\\' specially; this path has neither.
        result = self.ffmpeg_filter(frame, self.params(str(look), {2: "0.25"}),
                                    self.path("out.rgba"))
        self.assertEqual(result.returncode, 0, result.stderr)
        got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
        want = reference(frame, self.path("want.png"), "--preset", look, "--set",
                         "master.lightness=-43")
        np.testing.assert_array_equal(got, want)

    def test_the_mix_multiplies_the_looks_mix(self):
        look = self.path("half.json")
        look.write_text('{"master": {"saturation": 80, "hue": 30}, "mix": 0.5}')
        frame = self.path("frame.png")
        write_png(chart(4), frame)
        # (the filter's mix, the program's)
        for mix, program in [(None, "0.5"), ("1", "0.5"), ("0.5", "0.25"), ("0", "0")]:
            with self.subTest(mix=mix):
                result = self.ffmpeg_filter(frame, self.params(str(look), mix=mix),
                                            self.path("out.rgba"))
                self.assertEqual(result.returncode, 0, result.stderr)
                got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
                want = reference(frame, self.path("want.png"), "--preset", look, "--mix", program)
                np.testing.assert_array_equal(got, want)

    def test_a_bad_look_says_so_and_renders_neutral(self):
        frame = self.path("frame.png")
        write_png(chart(3), frame)
        broken = self.path("broken.json")
        broken.write_text('{"master": {"hue": ')
        for look, said in [("teal-ornage", "teal-orange"), (str(broken), "broken.json"),
                           (str(self.path("missing.json")), "missing.json")]:
            with self.subTest(look=look):
                result = self.ffmpeg_filter(frame, self.params(look), self.path("out.rgba"))
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith(f'tintora frei0r: look "{look}": '), lines[0])
                self.assertIn(said, lines[0])
                got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
                np.testing.assert_array_equal(got, reference(frame, self.path("want.png")))

    def test_a_keyframed_look_renders_its_first_frame_with_a_note(self):
        # frei0r gives a filter seconds, never frames, so keys cannot be met.
        frame = self.path("frame.png")
        write_png(chart(5), frame)
        look = Path(__file__).resolve().parents[2] / "docs/presets/hue_sweep.json"
        result = self.ffmpeg_filter(frame, self.params(str(look)), self.path("out.rgba"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [
            f"tintora frei0r: note: {look} is keyframed; the filter renders its values at "
            "frame 0 (animate the filter's parameters in the host instead)"])
        got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
        want = reference(frame, self.path("want.png"), "--preset", look, "--time", "0")
        np.testing.assert_array_equal(got, want)

    def test_without_the_plug_in_frames_pass_and_it_says_why(self):
        frame = self.path("frame.png")
        write_png(chart(4), frame)
        missing = self.path("nowhere/tintora.plugin")
        result = self.ffmpeg_filter(frame, self.params("teal-orange"), self.path("out.rgba"),
                                    plugin=missing)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("tintora frei0r: "), lines[0])
        self.assertIn(str(missing), lines[0])
        got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(HEIGHT, WIDTH, 4)
        np.testing.assert_array_equal(got, raw_frames(frame)[0])

    def frames_and_video(self, count):
        """`count` frames as PNG files and as one lossless RGBA video."""
        pngs = []
        for i in range(count):
            pngs.append(self.path(f"in.{i:04d}.png"))
            pixels = chart(10 + i)
            pixels[:, :, 3] = 255
            write_png(pixels, pngs[-1])
        video = self.path("in.mkv")
        checked(["ffmpeg", "-v", "error", "-framerate", "25", "-i", self.path("in.%04d.png"),
                 "-c:v", "ffv1", "-pix_fmt", "bgra", "-y", video])
        return pngs, video

    def test_ffmpeg_video_equals_the_program(self):
        pngs, video = self.frames_and_video(5)
        result = self.ffmpeg_filter(video, self.params("warmer-skin", {12: "0.8"}),
                                    self.path("out.rgba"))
        self.assertEqual(result.returncode, 0, result.stderr)
        got = np.fromfile(self.path("out.rgba"), np.uint8).reshape(-1, HEIGHT, WIDTH, 4)
        self.assertEqual(len(got), len(pngs))
        for i, png in enumerate(pngs):
            want = reference(png, self.path("want.png"), "--preset", "warmer-skin", "--set",
                             "cyans.hue=108")
            np.testing.assert_array_equal(got[i], want, f"frame {i}")

    def test_melt_keyframed_parameter_equals_the_program_frame_by_frame(self):
        count = 6
        pngs, video = self.frames_and_video(count)
        wanted = []
        for i, png in enumerate(pngs):
            # reds.saturation from 0.5 to 1 over frames 0..5 (+0, +20 ... +100
            # on the look's 15, held at 100), master hue from 0 to -90.
            wanted.append(reference(png, self.path("want.png"), "--preset", "teal-orange",
                                    "--set", f"reds.saturation={min(15 + 20 * i, 100)}",
                                    "--set", f"master.hue={-18 * i}"))
        # One thread, then four rendering frames at once (each its own instance).
        for real_time in ["0", "-4"]:
            with self.subTest(real_time=real_time):
                out = self.path(f"melt{real_time}.%04d.png")
                result = run(["melt", "-silent", "-quiet", video, "in=0", f"out={count - 1}",
                              "-filter", "frei0r.tintora", "look=teal-orange",
                              "reds.saturation=0=0.5;5=1", "master.hue=0=0.5;5=0.25",
                              "-consumer", f"avformat:{out}", "vcodec=png", "pix_fmt=rgba",
                              f"real_time={real_time}"])
                self.assertEqual(result.returncode, 0, result.stderr)
                written = sorted(self.dir.glob(f"melt{real_time}.*.png"))
                self.assertEqual(len(written), count, result.stderr)
                for i, done in enumerate(written):
                    np.testing.assert_array_equal(raw_frames(done)[0], wanted[i], f"frame {i}")

    def test_gstreamer_stream_equals_the_program(self):
        pngs, _ = self.frames_and_video(3)
        out = self.path("gst.rgba")
        result = run(["gst-launch-1.0", "-q", "multifilesrc",
                      f"location={self.dir}/in.%04d.png", "index=0", "stop-index=2",
                      "caps=image/png,framerate=25/1", "!", "pngdec", "!", "videoconvert", "!",
                      "video/x-raw,format=RGBA", "!", "frei0r-filter-tintora", "look=pastel",
                      "blues-lightness=0.6", "!", "videoconvert", "!",
                      "video/x-raw,format=RGBA", "!", "filesink", f"location={out}"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        got = np.fromfile(out, np.uint8).reshape(-1, HEIGHT, WIDTH, 4)
        self.assertEqual(len(got), len(pngs))
        for i, png in enumerate(pngs):
            want = reference(png, self.path("want.png"), "--preset", "pastel", "--set",
                             "blues.lightness=20")
            np.testing.assert_array_equal(got[i], want, f"frame {i}")


if __name__ == "__main__":
    TINTORA, FREI0R_DIR = sys.argv[1], sys.argv[2]
    WORK = tempfile.TemporaryDirectory(dir=os.environ.get("TEST_TMPDIR"))
    unittest.main(argv=sys.argv[:1])
