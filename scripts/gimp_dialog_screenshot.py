#!/usr/bin/python3
"""The GIMP plug-in's dialog, photographed under Xvfb for the docs.

Usage: scripts/gimp_dialog_screenshot.py build docs/images/gimp-dialog.png
(it starts itself under xvfb-run when there is no display).

GIMP starts headless with a configuration folder of its own that finds the
built plug-in, opens the demo scene and runs plug-in-tintora interactively;
the screen is taken once the dialog has drawn its preview, cut to the dialog
and saved; then GIMP is stopped.
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

if "DISPLAY" not in os.environ:
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable,
                           *sys.argv])

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

BUILD, OUTPUT = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()


def screen():
    root = Gdk.get_default_root_window()
    return Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())


def drawn_box(pixbuf):
    """The box of what is not the empty screen's black."""
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    channels, pixels = pixbuf.get_n_channels(), pixbuf.get_pixels()
    xs, ys = [], []
    for y in range(0, height, 2):
        row = pixels[y * stride:y * stride + width * channels]
        lit = [x for x in range(0, width, 2) if any(row[x * channels:x * channels + 3])]
        if lit:
            xs += [lit[0], lit[-1]]
            ys.append(y)
    if not ys:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 2, max(ys) - min(ys) + 2


def main():
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        subprocess.run([BUILD / "bin/tintora", "demo", tmp / "demo"], check=True,
                       capture_output=True)
        config = tmp / "gimp-config"
        config.mkdir()
        plug_ins = BUILD / "lib/gimp/2.0/plug-ins"
        (config / "gimprc").write_text(
            f'(plug-in-path "{plug_ins}:${{gimp_plug_in_dir}}/plug-ins")\n')
        scene = str(tmp / "demo/scene.png")
        command = (f'(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "{scene}" "{scene}")))'
                   f' (drawable (car (gimp-image-get-active-drawable image))))'
                   f' (plug-in-tintora RUN-INTERACTIVE image drawable "golden-hour" 0 0 0))')
        gimp = subprocess.Popen(["gimp", "-i", "-d", "-f", "-b", command, "-b", "(gimp-quit 0)"],
                                env=dict(os.environ, GIMP2_DIRECTORY=str(config)),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The dialog is up when something is drawn and stays the same.
            last, box = None, None
            for _ in range(120):
                time.sleep(1)
                shot = screen()
                box = drawn_box(shot)
                if box and last is not None and shot.get_pixels() == last.get_pixels():
                    break
                last = shot
            else:
                sys.exit("gimp_dialog_screenshot: the dialog did not show")
            x, y, width, height = box
            shot.new_subpixbuf(x, y, width, height).savev(str(OUTPUT), "png", [], [])
            print(f"{OUTPUT}: {width}x{height}")
        finally:
            gimp.terminate()
            gimp.wait()


if __name__ == "__main__":
    main()
