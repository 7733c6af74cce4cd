"""The GIMP plug-in in GIMP 2.10, headless: images GIMP loads, filters with
plug-in-tintora and saves must equal `tintora render` of the same files with
the same settings, pixel for pixel; outside a selection nothing changes; a
failing run names its problem and GIMP goes on with the next command. GIMP
starts once, with a configuration folder of its own, and runs every case.

Usage: test_gimp_plugin.py TINTORA RAW_IMAGE GIMP_PLUG_INS (TEST_TMPDIR a
folder for files).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

TINTORA, RAW_IMAGE = sys.argv[1:3]
PLUG_INS = Path(sys.argv[3]).resolve()

RAW_TYPES = {"uint8": np.uint8, "uint16": np.uint16, "float": np.float32}
# A look of the test's own, as a file: ranges and the master amounts.
ADJUST = {"master": {"hue": 20, "saturation": 10}, "reds": {"saturation": 40, "hue": -15},
          "blues": {"lightness": -30}, "greens": {"rangeStart": 95, "hue": 60}}


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{args}: {done.stderr}")
    return done.stdout


def write_image(array, path):
    height, width, channels = array.shape
    raw_type = next(name for name, dtype in RAW_TYPES.items() if dtype == array.dtype)
    raw = Path(str(path) + ".raw")
    raw.write_bytes(f"{width} {height} {channels} {raw_type}\n".encode() + array.tobytes())
    run(RAW_IMAGE, "to-file", raw, path)


def read_image(path):
    raw = Path(str(path) + ".raw")
    run(RAW_IMAGE, "to-raw", path, raw)
    header, samples = raw.read_bytes().split(b"\n", 1)
    width, height, channels, raw_type = header.decode().split()
    return np.frombuffer(samples, dtype=RAW_TYPES[raw_type]).reshape(
        int(height), int(width), int(channels))


def scheme_string(text):
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def filter_command(source, output, look, shift, selection=None, prepare=""):
    """One batch command: load, prepare, select, filter, save, close."""
    select = prepare
    if selection:
        x, y, width, height = selection
        select += f"(gimp-image-select-rectangle image CHANNEL-OP-REPLACE {x} {y} {width} {height})"
    hue, saturation, lightness = shift
    return (f"(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE {scheme_string(source)} "
            f"{scheme_string(source)})))"
            f" (drawable (car (gimp-image-get-active-drawable image))))"
            f" {select}"
            f" (plug-in-tintora RUN-NONINTERACTIVE image drawable {scheme_string(look)}"
            f" {hue} {saturation} {lightness})"
            f" (gimp-file-save RUN-NONINTERACTIVE image drawable {scheme_string(output)}"
            f" {scheme_string(output)})"
            f" (gimp-image-delete image))")


def random_image(rng, dtype, channels, size=(24, 40)):
    shape = size + (channels,)
    if dtype == np.float32:
        # Beyond 0..1 too: a float image keeps such values, and so does the effect.
        return rng.uniform(-0.25, 1.25, shape).astype(np.float32)
    image = rng.integers(0, np.iinfo(dtype).max, shape, dtype=dtype, endpoint=True)
    if channels == 4:
        # Alpha above 0, so that every pixel's colour is saved whatever the
        # exporter does with fully transparent ones.
        image[..., 3] = np.maximum(image[..., 3], 1)
    return image


class GimpPluginTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(dir=os.environ["TEST_TMPDIR"], prefix="gimp_plugin.")).resolve()
        rng = np.random.default_rng(11)
        adjust = cls.tmp / "adjust.json"
        adjust.write_text(json.dumps(ADJUST))
        # name: (image, look, shift, what `tintora render --set` gives for it)
        cls.cases = {
            "rgba8.png": (random_image(rng, np.uint8, 4), "golden-hour", (10, -20, 5),
                          ["master.hue=10", "master.saturation=-20", "master.lightness=9"]),
            "rgb8.png": (random_image(rng, np.uint8, 3), str(adjust), (0, 0, 0), []),
            "rgba16.png": (random_image(rng, np.uint16, 4), "teal-orange", (0, 0, 0), []),
            "rgb16.png": (random_image(rng, np.uint16, 3), "cooler-shadows", (-30, 15, 0),
                          ["master.hue=-30", "master.saturation=15"]),
            "rgb-float.exr": (random_image(rng, np.float32, 3), "vivid", (0, 0, 0), []),
            # Rendered in two bands of rows (128 and 22).
            "wide.png": (random_image(rng, np.uint8, 3, (150, 8192)), "pastel", (0, 0, 0), []),
        }
        cls.selection = (5, 3, 17, 11)
        cls.selected = random_image(rng, np.uint8, 4)
        commands = [
            # Failures first: the commands after them must still run.
            filter_command(cls.tmp / "rgb8.png", cls.tmp / "bad-look.png", "no-such-look",
                           (0, 0, 0)),
            filter_command(cls.tmp / "rgb8.png", cls.tmp / "bad-shift.png", "faded", (0, -80, 0)),
            filter_command(cls.tmp / "rgb8.png", cls.tmp / "grey.png", "vivid", (0, 0, 0),
                           prepare="(gimp-image-convert-grayscale image)"),
        ]
        for name, (image, look, shift, _) in cls.cases.items():
            write_image(image, cls.tmp / name)
            commands.append(filter_command(cls.tmp / name, cls.tmp / ("gimp-" + name), look, shift))
        write_image(cls.selected, cls.tmp / "selected.png")
        commands.append(filter_command(cls.tmp / "selected.png", cls.tmp / "gimp-selected.png",
                                       "sepia", (0, 0, 0), cls.selection))

        # GIMP with a configuration folder of its own, finding the built
        # plug-in before its own ones.
        config = cls.tmp / "gimp-config"
        config.mkdir()
        (config / "gimprc").write_text(
            f'(plug-in-path "{PLUG_INS}:${{gimp_plug_in_dir}}/plug-ins")\n')
        # Its caches (babl's conversions, GEGL's plug-in folder) in this
        # test's folder too: babl writes its cache through one fixed
        # temporary name, which two GIMPs sharing a home would both write.
        environment = dict(os.environ, GIMP2_DIRECTORY=str(config),
                           XDG_CACHE_HOME=str(cls.tmp / "cache"),
                           XDG_DATA_HOME=str(cls.tmp / "data"))
        args = ["gimp", "-i", "-d", "-f"]
        for command in commands + ["(gimp-quit 0)"]:
            args += ["-b", command]
        done = subprocess.run(args, capture_output=True, text=True, env=environment, timeout=240)
        cls.gimp_output = done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def render(self, name, look, settings, output):
        args = [TINTORA, "render", self.tmp / name, "-o", output, "--preset", look]
        for setting in settings:
            args += ["--set", setting]
        run(*args)
        return read_image(output)

    def test_filtered_files_equal_the_program(self):
        for name, (image, look, _, settings) in self.cases.items():
            with self.subTest(image=name, look=look):
                filtered = self.tmp / ("gimp-" + name)
                self.assertTrue(filtered.exists(), self.gimp_output)
                got = read_image(filtered)
                expected = self.render(name, look, settings, self.tmp / ("program-" + name))
                self.assertEqual(got.dtype, image.dtype)
                self.assertFalse(np.array_equal(expected, image))
                self.assertEqual(got.tobytes(), expected.tobytes())

    def test_only_the_selection_changes(self):
        got = read_image(self.tmp / "gimp-selected.png")
        expected = self.render("selected.png", "sepia", [], self.tmp / "program-selected.png")
        x, y, width, height = self.selection
        inside = np.zeros(got.shape[:2], bool)
        inside[y:y + height, x:x + width] = True
        self.assertTrue(np.array_equal(got[inside], expected[inside]))
        self.assertFalse(np.array_equal(got[inside], self.selected[inside]))
        self.assertTrue(np.array_equal(got[~inside], self.selected[~inside]))

    def test_failures_are_named_and_gimp_goes_on(self):
        for output, words in [("bad-look.png", ["tintora gimp:", "no-such-look"]),
                              ("bad-shift.png", ["tintora gimp:", "master.saturation -30",
                                                 "-110", "-100..100"]),
                              ("grey.png", ["rgb8.png: the drawable is not RGB"])]:
            with self.subTest(output=output):
                self.assertFalse((self.tmp / output).exists())
                for word in words:
                    self.assertIn(word, self.gimp_output)
        # The commands after the failures ran.
        self.assertTrue((self.tmp / "gimp-selected.png").exists(), self.gimp_output)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
