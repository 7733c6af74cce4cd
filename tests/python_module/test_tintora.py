"""The Python module against the program: renders, keyframed times and LUTs
must equal what `tintora render` and `tintora lut` write, bit for bit.

Usage: test_tintora.py TINTORA RAW_IMAGE MODULE PLUGIN (PYTHONPATH holding
MODULE's folder, TEST_TMPDIR a folder for files).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings
from pathlib import Path

import numpy as np

import tintora

TINTORA, RAW_IMAGE, MODULE, PLUGIN = sys.argv[1:5]

ADJUST = {"master": {"hue": 20, "saturation": 10}, "reds": {"saturation": 40, "hue": -15},
          "blues": {"lightness": -30}, "greens": {"rangeStart": 95, "hue": 60}}
COLORIZE = {"colorize": {"enabled": True, "hue": 200, "saturation": 60, "lightness": -10}}


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{args}: {done.stderr}")
    return done.stdout


# The raw form's type names (the image library's) for numpy's.
RAW_TYPES = {"uint8": np.uint8, "uint16": np.uint16, "float": np.float32}


def write_images(arrays_and_paths):
    """Each array as an image file, through the image library."""
    args = []
    for array, path in arrays_and_paths:
        height, width, channels = array.shape
        raw = Path(str(path) + ".raw")
        raw_type = next(name for name, dtype in RAW_TYPES.items() if dtype == array.dtype)
        raw.write_bytes(f"{width} {height} {channels} {raw_type}\n".encode() + array.tobytes())
        args += [raw, path]
    run(RAW_IMAGE, "to-file", *args)


def read_images(paths):
    raws = [Path(str(path) + ".raw") for path in paths]
    run(RAW_IMAGE, "to-raw", *[name for pair in zip(paths, raws) for name in pair])
    images = []
    for raw in raws:
        header, samples = raw.read_bytes().split(b"\n", 1)
        width, height, channels, raw_type = header.decode().split()
        images.append(np.frombuffer(samples, dtype=RAW_TYPES[raw_type]).reshape(
            int(height), int(width), int(channels)))
    return images


def test_image(dtype, channels, rng, size=(23, 37)):
    shape = size + (channels,)
    if dtype == np.float32:
        # Out-of-range values too: float pixels are taken as they are.
        return rng.uniform(-0.25, 1.25, shape).astype(np.float32)
    return rng.integers(0, np.iinfo(dtype).max, shape, dtype=dtype, endpoint=True)


def same_bits(a, b):
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(dir=os.environ["TEST_TMPDIR"], prefix="python_module."))
        self.rng = np.random.default_rng(7)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write_json(self, name, value):
        path = self.tmp / name
        path.write_text(json.dumps(value))
        return path

    def test_renders_equal_the_program(self):
        # The wide image renders in two bands of rows (256 and 44 at 16 bits).
        cases = [(np.uint8, 3, "png", (23, 37)), (np.uint8, 4, "png", (23, 37)),
                 (np.uint16, 3, "png", (23, 37)), (np.uint16, 4, "tif", (23, 37)),
                 (np.float32, 3, "exr", (23, 37)), (np.float32, 4, "exr", (23, 37)),
                 (np.uint16, 4, "tif", (300, 8192))]
        images = [test_image(dtype, channels, self.rng, size) for dtype, channels, _, size in cases]
        names = [f"{dtype.__name__}_{channels}_{size[1]}.{ext}"
                 for dtype, channels, ext, size in cases]
        write_images([(image, self.tmp / name) for image, name in zip(images, names)])
        for preset_name, preset in [("adjust", ADJUST), ("colorize", COLORIZE)]:
            preset_file = self.write_json(preset_name + ".json", preset)
            out = self.tmp / preset_name
            # Arrays are rendered as given: the files' values graded as stored.
            run(TINTORA, "render", *[self.tmp / name for name in names], "-o", f"{out}/",
                "--preset", preset_file, "--working", "raw")
            expected = read_images([out / name for name in names])
            effect = tintora.Effect()
            effect.load(preset_file)
            for image, name, program in zip(images, names, expected):
                with self.subTest(preset=preset_name, image=name):
                    # The program takes OpenEXR colour as premultiplied by alpha.
                    alpha = "premultiplied" if name.endswith(".exr") else "straight"
                    rendered = effect.render(image, alpha=alpha)
                    self.assertFalse(same_bits(rendered, image))
                    self.assertTrue(same_bits(rendered, program))
                    # Into an array of the caller's, and in place.
                    out = np.full_like(image, 3)
                    self.assertIs(effect.render(image, alpha=alpha, out=out), out)
                    self.assertTrue(same_bits(out, program))
                    work = image.copy()
                    self.assertIs(effect.render(work, alpha=alpha, out=work), work)
                    self.assertTrue(same_bits(work, program))

    def test_colour_conversions_equal_the_program(self):
        # A scene-linear float plate and an 8-bit image, converted to ACEScct,
        # graded and converted back as `tintora render` does with the same spaces.
        cases = [(np.float32, 4, "exr", "ACEScg", "premultiplied"),
                 (np.uint8, 3, "png", "sRGB", "straight")]
        preset_file = self.write_json("adjust.json", ADJUST)
        for dtype, channels, ext, space, alpha in cases:
            with self.subTest(image=ext):
                image = test_image(dtype, channels, self.rng)
                if dtype == np.float32:
                    image = (np.abs(image) * 4).astype(np.float32)
                name = self.tmp / f"plate.{ext}"
                write_images([(image, name)])
                out = self.tmp / f"graded.{ext}"
                run(TINTORA, "render", name, out, "--preset", preset_file,
                    "--colorspace", space, "--working", "ACEScct")
                effect = tintora.Effect(colorspace=space, working="acescct")
                self.assertEqual(effect.colour_spaces, (space, "ACEScct", space))
                effect.load(preset_file)
                rendered = effect.render(image, alpha=alpha)
                self.assertTrue(same_bits(rendered, read_images([out])[0]))
                work = image.copy()
                effect.render(work, alpha=alpha, out=work)
                self.assertTrue(same_bits(work, rendered))
                self.assertFalse(same_bits(rendered, tintora.Effect(plugin=PLUGIN).render(image)))

    def test_unknown_colour_spaces_and_configs_raise(self):
        self.assertIsNone(tintora.Effect().colour_spaces)
        with self.assertRaisesRegex(ValueError, r'no colour space "ACEScgg" in .*ACEScct'):
            tintora.Effect(colorspace="ACEScgg")
        with self.assertRaisesRegex(ValueError, "colorspace"):
            tintora.Effect(working="ACEScct")
        with self.assertRaisesRegex(RuntimeError, "missing.ocio"):
            tintora.Effect(colorspace="ACEScg", config=self.tmp / "missing.ocio")

    def test_keyframed_time_equals_that_frame(self):
        preset_file = self.write_json("still.json", COLORIZE)
        settings_file = self.tmp / "settings.json"
        run(TINTORA, "preset", "convert", preset_file, settings_file, "--to", "settings")
        settings = json.loads(settings_file.read_text())
        # Colorize hue (16.16 degrees) from 0 at time 0 to 180 at time 10.
        settings["parameters"]["8"] = {"value": 0, "keyframes": [
            {"time": 0, "value": 0}, {"time": 10, "value": 180 * 65536}]}
        settings_file.write_text(json.dumps(settings))
        effect = tintora.Effect()
        effect.load(settings_file)
        image = test_image(np.uint8, 3, self.rng)
        write_images([(image, self.tmp / "in.5.png")])
        run(TINTORA, "render", self.tmp / "in.%d.png", self.tmp / "out.%d.png", "--frames", "5",
            "--preset", settings_file)
        at_five = effect.render(image, time=5)
        self.assertFalse(same_bits(at_five, effect.render(image)))
        self.assertTrue(same_bits(at_five, read_images([self.tmp / "out.5.png"])[0]))

    def test_bad_arrays_raise_value_error(self):
        effect = tintora.Effect()
        cases = [(np.zeros((4, 5), np.uint8), "shape"),
                 (np.zeros((4, 5, 2), np.uint8), "2 channels"),
                 (np.zeros((4, 5, 3), np.int32), "dtype"),
                 (np.zeros((4, 5, 3), np.float64), "dtype"),
                 (np.zeros((4, 5, 3), ">u2"), "dtype"),
                 (np.zeros((4, 10, 3), np.uint8)[:, ::2], "C-contiguous"),
                 (np.asfortranarray(np.zeros((4, 5, 3), np.float32)), "C-contiguous"),
                 (np.zeros((0, 5, 3), np.uint8), "at least one pixel")]
        for array, message in cases:
            with self.subTest(shape=array.shape, dtype=str(array.dtype), message=message):
                with self.assertRaisesRegex(ValueError, message):
                    effect.render(array)
        image = np.zeros((4, 5, 3), np.uint8)
        wide = np.zeros((4, 10, 3), np.uint8)
        frozen = np.zeros((4, 5, 3), np.uint8)
        frozen.flags.writeable = False
        rows = np.zeros((5, 5, 3), np.uint8)
        outs = [(np.zeros((4, 5, 4), np.uint8), r"out: expected an array of shape \(4, 5, 3\)"),
                (np.zeros((5, 4, 3), np.uint8), "shape"),
                (np.zeros((4, 5, 3), np.uint16), "dtype uint8, got shape .* dtype uint16"),
                (np.zeros((4, 5, 3), np.float64), "out: expected an array of dtype"),
                (wide[:, ::2], "out: expected a C-contiguous"),
                (np.zeros((4, 5), np.uint8), "out: expected an array of shape"),
                (frozen, "out: expected a writable array")]
        for out, message in outs:
            with self.subTest(out_shape=out.shape, out_dtype=str(out.dtype), message=message):
                with self.assertRaisesRegex(ValueError, message):
                    effect.render(image, out=out)
        # A render reads each row before it writes it: an output one row
        # down from its input would read results as input.
        with self.assertRaisesRegex(ValueError, "overlapping"):
            effect.render(rows[:4], out=rows[1:])
        with self.assertRaisesRegex(TypeError, "out"):
            effect.render(image, 0, "straight", image)
        # An array has no header to go by: "auto" means nothing for it.
        for alpha in ["auto", "Premultiplied", ""]:
            with self.subTest(alpha=alpha):
                with self.assertRaisesRegex(ValueError, "alpha"):
                    effect.render(np.zeros((4, 5, 4), np.uint8), alpha=alpha)

    def test_premultiplied_empty_pixels_stay_empty(self):
        effect = tintora.Effect()
        effect.preset = {"master": {"lightness": 40}}
        image = np.zeros((2, 3, 4), np.float32)
        image[0, 0] = [0.25, 0.1, 0.05, 0.5]
        rendered = effect.render(image, alpha="premultiplied")
        self.assertTrue(same_bits(rendered[1:], image[1:]))
        self.assertTrue(np.all(rendered[0, 0, :3] <= rendered[0, 0, 3]))
        self.assertGreater(rendered[0, 0, 0], image[0, 0, 0])
        # The same pixels graded straight give empty pixels colour.
        self.assertGreater(effect.render(image)[1, 1, 0], 0)

    def test_missing_preset_file_is_named(self):
        missing = self.tmp / "missing.json"
        with self.assertRaisesRegex(RuntimeError, str(missing)):
            tintora.Effect().load(missing)

    def test_looks_load_by_name_from_the_library(self):
        library = Path(MODULE).parent.parent / "share" / "tintora" / "presets"
        image = test_image(np.uint8, 3, self.rng)
        by_name, by_file = tintora.Effect(), tintora.Effect()
        by_name.load("teal-orange")
        by_file.load(library / "teal-orange.json")
        self.assertTrue(same_bits(by_name.render(image), by_file.render(image)))
        self.assertFalse(same_bits(by_name.render(image), image))
        with self.assertRaisesRegex(RuntimeError, "no file or library preset named \"no-such-look\".*teal-orange"):
            by_name.load("no-such-look")

    def test_looks_load_by_name_from_the_look_path_first(self):
        show = self.tmp / "show"
        show.mkdir()
        (show / "teal-orange.json").write_text(json.dumps({"master": {"lightness": -50}}))
        image = test_image(np.uint8, 3, self.rng)
        expected = tintora.Effect()
        expected.load(show / "teal-orange.json")
        os.environ["TINTORA_LOOK_PATH"] = str(show)
        try:
            by_name = tintora.Effect()
            by_name.load("teal-orange")
            self.assertTrue(same_bits(by_name.render(image), expected.render(image)))
            with self.assertRaisesRegex(RuntimeError, "the nearest look is teal-orange"):
                by_name.load("Teal-Orange")
        finally:
            del os.environ["TINTORA_LOOK_PATH"]

    def test_mix_renders_as_the_program_mixes(self):
        cases = [(np.uint8, 4, "png"), (np.uint16, 3, "png"), (np.float32, 4, "exr")]
        images = [test_image(dtype, channels, self.rng) for dtype, channels, _ in cases]
        names = [f"mix_{dtype.__name__}.{ext}" for dtype, _, ext in cases]
        write_images([(image, self.tmp / name) for image, name in zip(images, names)])
        preset_file = self.write_json("adjust.json", ADJUST)
        for mix in ("0", "0.5", "1"):
            out = self.tmp / ("mix" + mix)
            run(TINTORA, "render", *[self.tmp / name for name in names], "-o", f"{out}/",
                "--preset", preset_file, "--working", "raw", "--mix", mix)
            expected = read_images([out / name for name in names])
            effect = tintora.Effect(mix=float(mix))
            effect.load(preset_file)
            # A preset without "mix" has a mix of 1.
            self.assertEqual(effect.mix, 1.0)
            effect.mix = float(mix)
            self.assertEqual(effect.preset.get("mix"), None if mix == "1" else float(mix))
            for image, name, program in zip(images, names, expected):
                with self.subTest(mix=mix, image=name):
                    alpha = "premultiplied" if name.endswith(".exr") else "straight"
                    self.assertTrue(same_bits(effect.render(image, alpha=alpha), program))
        effect = tintora.Effect()
        effect.load(self.write_json("half.json", {**ADJUST, "mix": 0.5}))
        self.assertEqual(effect.mix, 0.5)
        for bad in (-0.1, 1.5, float("nan")):
            with self.assertRaisesRegex(ValueError, "mix: expected a number from 0 to 1"):
                effect.mix = bad
            with self.assertRaisesRegex(ValueError, "mix: expected a number from 0 to 1"):
                tintora.Effect(mix=bad)
        self.assertEqual(effect.mix, 0.5)

    def test_preset_round_trips(self):
        effect = tintora.Effect()
        preset = effect.preset
        preset["channel"] = "reds"
        preset["reds"].update({"hue": 30, "rangeEnd": 20})
        preset["colorize"].update({"enabled": True, "lightness": -40})
        effect.preset = preset
        self.assertEqual(effect.preset, preset)
        with self.assertRaisesRegex(ValueError, "master.hue"):
            effect.preset = {"master": {"hue": "x"}}
        self.assertEqual(effect.preset, preset)

    def test_values_out_of_range_render_as_their_warning_says(self):
        # Each value beside the one the effect uses for it; a range's
        # endpoints matter only where it changes something, hence its
        # saturation.
        cases = [("master", "saturation", 150, 100), ("master", "saturation", -101, -100),
                 ("master", "lightness", 101, 100), ("reds", "saturation", 300, 100),
                 ("greens", "lightness", -150, -100), ("reds", "rangeStart", 400, 40),
                 ("reds", "falloffEnd", -1, 359), ("blues", "rangeEnd", 360, 0),
                 ("cyans", "hue", 40000, 40)]
        images = [test_image(dtype, 3, self.rng) for dtype in (np.uint8, np.uint16, np.float32)]
        effect = tintora.Effect()
        for section, key, value, used in cases:
            with self.subTest(key=f"{section}.{key}", value=value):
                extra = {} if section == "master" or key == "saturation" else {"saturation": 60}
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    effect.preset = {section: {key: value, **extra}}
                self.assertEqual([str(w.message) for w in caught],
                                 [f"preset: {section}.{key}: {value} is outside "
                                  f"{'0..359' if 'range' in key or 'falloff' in key else '-32768..32767' if key == 'hue' else '-100..100'}"
                                  f"; the effect uses {used}"])
                self.assertEqual([w.category for w in caught], [UserWarning])
                taken = [effect.render(image) for image in images]
                self.assertEqual(effect.preset[section][key], value)
                effect.preset = {section: {key: used, **extra}}
                for image, out_of_range in zip(images, taken):
                    self.assertFalse(same_bits(out_of_range, image))
                    self.assertTrue(same_bits(out_of_range, effect.render(image)))

    def test_values_out_of_range_warn_on_load_and_strict_refuses_them(self):
        look = self.write_json("look.json", {"reds": {"saturation": 150}, "keys": [
            {"frame": 0}, {"frame": 5, "greens": {"rangeStart": -1}}]})
        said = [f"{look}: reds.saturation: 150 is outside -100..100; the effect uses 100",
                f"{look}: keys[1].greens.rangeStart: -1 is outside 0..359; the effect uses 359"]
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            tintora.Effect().load(look)
        self.assertEqual([str(w.message) for w in caught], said)
        self.assertEqual({w.category for w in caught}, {UserWarning})

        strict = tintora.Effect(strict=True)
        before = strict.preset
        refused = (f"{look}: reds.saturation: 150 is outside -100..100 (and 1 more value out of "
                   "range); a strict load refuses it")
        for set_it in (lambda: strict.load(look),
                       lambda: setattr(strict, "preset", {"master": {"lightness": 101}})):
            with warnings.catch_warnings():
                warnings.simplefilter("error")
                with self.assertRaises(ValueError) as raised:
                    set_it()
            self.assertIn("a strict load refuses it", str(raised.exception))
            self.assertEqual(strict.preset, before)
        self.assertEqual(str(raised.exception), "preset: master.lightness: 101 is outside "
                         "-100..100; a strict load refuses it")
        with self.assertRaises(ValueError) as raised:
            strict.load(look)
        self.assertEqual(str(raised.exception), refused)
        # Inside every limit, a strict effect takes the look.
        strict.preset = {"master": {"lightness": 100}, "reds": {"falloffStart": 359}}
        self.assertEqual(strict.preset["master"]["lightness"], 100)

        # A warning made an error stops the preset before the settings change.
        effect = tintora.Effect()
        before = effect.preset
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with self.assertRaisesRegex(UserWarning, "preset: reds.saturation: 101 is outside"):
                effect.preset = {"reds": {"saturation": 101}}
        self.assertEqual(effect.preset, before)

    def test_lut_equals_the_program(self):
        preset_file = self.write_json("adjust.json", ADJUST)
        cube = self.tmp / "adjust.cube"
        run(TINTORA, "lut", "--size", "17", "--preset", preset_file, "-o", cube)
        rows = [line.split() for line in cube.read_text().splitlines()]
        values = [row for row in rows if len(row) == 3 and row[0][0] in "-.0123456789"]
        expected = np.array(values, dtype=np.float32).reshape(17, 17, 17, 3)
        effect = tintora.Effect()
        effect.load(preset_file)
        self.assertTrue(same_bits(effect.lut(17), expected))

    def test_lut_with_colour_spaces_equals_the_program(self):
        preset_file = self.write_json("adjust.json", ADJUST)

        def program_cube(*options):
            cube = self.tmp / "colour.cube"
            run(TINTORA, "lut", "--size", "9", "--preset", preset_file, *options, "-o", cube)
            rows = [line.split() for line in cube.read_text().splitlines()]
            values = [row for row in rows if len(row) == 3 and row[0][0] in "-.0123456789"]
            return np.array(values, dtype=np.float32).reshape(9, 9, 9, 3)

        plain = tintora.Effect()
        plain.load(preset_file)
        # Sampled in the working space, the conversion out of it baked in.
        for spaces in [("ACEScct", None, "ACEScg"), ("sRGB", None, None),
                       ("ACEScg", "raw", None)]:
            with self.subTest(spaces=spaces):
                colorspace, working, out = spaces
                options = ["--colorspace", colorspace]
                options += ["--working", working] if working else []
                options += ["--out-colorspace", out] if out else []
                effect = tintora.Effect(colorspace=colorspace, working=working,
                                        out_colorspace=out)
                effect.load(preset_file)
                grid = effect.lut(9)
                self.assertTrue(same_bits(grid, program_cube(*options)))
                self.assertEqual(same_bits(grid, plain.lut(9)), out is None)
        # A grid has no room for the conversion into the working space.
        for colorspace, working, said in [("ACEScg", None, "cannot convert ACEScg into"),
                                          ("ACEScg", "ACEScg", "covers 0..1 only")]:
            with self.subTest(colorspace=colorspace, working=working):
                effect = tintora.Effect(colorspace=colorspace, working=working)
                with self.assertRaisesRegex(ValueError, said):
                    effect.lut(9)

    def test_plugin_is_found_from_the_module(self):
        installed = self.tmp / "prefix" / "lib" / "python3" / "dist-packages"
        installed.mkdir(parents=True)
        shutil.copy(MODULE, installed)
        plugin_dir = self.tmp / "prefix" / "lib" / "tintora"
        plugin_dir.mkdir()
        looked_for = str(plugin_dir / "tintora.plugin")
        script = "import tintora; print(tintora.Effect().plugin)"
        missing = str(self.tmp / "none.plugin")
        for plugin_there, variable, expected in [(False, "", looked_for),
                                                 (True, "", looked_for),
                                                 (True, missing, missing)]:
            with self.subTest(plugin_there=plugin_there, variable=variable):
                if plugin_there:
                    shutil.copy(PLUGIN, plugin_dir)
                env = dict(os.environ, PYTHONPATH=str(installed), TINTORA_PLUGIN=variable)
                done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                                      text=True)
                if plugin_there and not variable:
                    self.assertEqual(done.stdout.strip(), expected, done.stderr)
                else:
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(expected, done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
