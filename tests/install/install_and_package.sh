#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the program from there,
# where the build tree's plug-in is out of reach; then builds the .deb and
# reads it back. With CI set, the .deb is also installed with apt and the
# program run from PATH.
set -euo pipefail
build=$(cd "$1" && pwd)
work="$TEST_TMPDIR/install_and_package"
rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/home"
# Installed as the README says, into the user's ~/.local (a home of the
# test's own).
export HOME="$work/home"
prefix="$HOME/.local"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$work/elsewhere"  # not the build tree: nothing there to find by chance
[ "$("$prefix/bin/tintora" --version)" = "tintora $(sed -n 's/.*VersionText = "\(.*\)";/\1/p' \
  "$build/include/tintora_version.h")" ] || fail "--version"
"$prefix/bin/tintora" -v demo "$work/demo" 2>"$work/demo.err" >/dev/null || fail "demo: $(cat "$work/demo.err")"
grep -q "plug-in $prefix/lib/tintora/tintora.plugin" "$work/demo.err" ||
  fail "demo did not load the installed plug-in: $(cat "$work/demo.err")"
for f in chart.png demo_preset.json chart_tintora.png; do
  [ -s "$work/demo/$f" ] || fail "demo wrote no $f"
done
# demo ran from the installed files library; a command that reads no file
# loads neither it nor the image library.
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$prefix/bin/tintora" -v demo "$work/demo" >/dev/null 2>&1
grep -q "file=$prefix/lib/tintora/libtintora-files.so " "$work"/loader.* ||
  fail "demo did not load $prefix/lib/tintora/libtintora-files.so"
rm -f "$work"/loader.*
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$prefix/bin/tintora" --version >/dev/null
grep -q "file=libstdc++" "$work"/loader.* || fail "no loader's account of --version"
! grep -q "libOpenImageIO\|libtintora-files" "$work"/loader.* || fail "--version loaded the image library"

# A float file graded through the config installed with the program.
oiiotool --pattern fill:color=2,0.5,0.1 8x4 3 -d float -o "$work/plate.exr"
env -u OCIO "$prefix/bin/tintora" render "$work/plate.exr" "$work/graded.exr" --set master.hue=30 --working ACEScct \
  2>"$work/colour.err" || fail "render through the installed colour config: $(cat "$work/colour.err")"
grep -q "graded in ACEScct" "$work/colour.err" ||
  fail "render did not grade in ACEScct: $(cat "$work/colour.err")"

man_page="$prefix/share/man/man1/tintora.1.gz"
[ "$(gzip -dc "$man_page" | head -c 11)" = ".TH TINTORA" ] || fail "man page"
if command -v man >/dev/null; then
  grep -q "EXIT STATUS" <<<"$(MANWIDTH=80 man -l "$man_page" 2>/dev/null)" || fail "man -l"
fi
bash -n "$prefix/share/bash-completion/completions/tintora" || fail "bash completion"
grep -q '^#compdef tintora' "$prefix/share/zsh/vendor-completions/_tintora" || fail "zsh completion"
doc="$prefix/share/doc/tintora"
for f in README.md copyright farm/README.md docs/presets/hue_sweep.json docs/images/control.png; do
  [ -s "$doc/$f" ] || fail "no $doc/$f"
done
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "$doc/copyright is not in Debian's machine-readable format"
# Every file a document links to is installed where the link points.
/usr/bin/python3 - "$doc" <<'PYTHON' || fail "links in the installed documents"
import os, re, sys
broken = []
for folder, _, names in os.walk(sys.argv[1]):
    for name in (n for n in names if n.endswith(".md")):
        path = os.path.join(folder, name)
        for target in re.findall(r"\]\(([^)\s]+)\)", open(path).read()):
            target = target.split("#")[0]
            if target and "://" not in target and not os.path.exists(os.path.join(folder, target)):
                broken.append(f"{path}: {target}")
print("\n".join(broken), file=sys.stderr)
sys.exit(1 if broken else 0)
PYTHON
# The quick start's animated look, from where it is installed.
[ "$("$prefix/bin/tintora" preset show "$doc/docs/presets/hue_sweep.json" --frame 12 | grep -c hue)" -gt 0 ] ||
  fail "preset show of the installed hue_sweep.json"
[ -x "$prefix/bin/tintora-dask" ] || fail "no $prefix/bin/tintora-dask"
"$prefix/bin/tintora-dask" --help | grep -q "^usage: tintora-dask" || fail "tintora-dask --help"

# The Python module, once an install holds it, imported as the README says.
modules=("$prefix"/lib/python3/dist-packages/tintora*.so)
if [ -e "${modules[0]}" ]; then
  PYTHONPATH=~/.local/lib/python3/dist-packages /usr/bin/python3 -c "import tintora; tintora.Effect()" ||
    fail "import tintora from $prefix"
fi

# The frei0r filter, once an install holds it, in ffmpeg as the README says:
# it finds the installed plug-in and the looks (a missing one says so on
# stderr), and the look changes the frame. A sanitizer build's filter loads
# only into a sanitized program, which ffmpeg is not.
filter="$prefix/lib/frei0r-1/tintora.so"
# (ldd's list is taken whole first: grep -q stopping early would break the
# pipe under pipefail and read as "not sanitized".)
if [ -e "$filter" ] && ! grep -q 'lib[at]san' <<<"$(ldd "$filter")"; then
  ffmpeg -v error -f lavfi -i testsrc2=size=64x32 -frames:v 1 -y "$work/frame.png"
  FREI0R_PATH="$prefix/lib/frei0r-1" TINTORA_PLUGIN="" ffmpeg -v error -i "$work/frame.png" \
    -vf frei0r=filter_name=tintora:filter_params=vivid -y "$work/filtered.png" 2>"$work/frei0r.err" ||
    fail "ffmpeg with $filter: $(cat "$work/frei0r.err")"
  [ ! -s "$work/frei0r.err" ] || fail "ffmpeg with $filter: $(cat "$work/frei0r.err")"
  pixels() { ffmpeg -v error -i "$1" -pix_fmt rgb24 -f md5 -; }
  [ "$(pixels "$work/frame.png")" != "$(pixels "$work/filtered.png")" ] ||
    fail "$filter left the frame as it was"
fi

# The GIMP plug-in, once an install holds it, run by GIMP: linked into the
# user's plug-in folder as the README says, it finds the installed plug-in and
# looks and filters as the installed program renders. `gimp_filters CONFIG OUT`
# runs GIMP with CONFIG as its folder (empty: the user's own).
gimp_filters() {
  local config=$1 out=$2
  env -u XDG_CONFIG_HOME ${config:+GIMP2_DIRECTORY="$config"} gimp -i -d -f -b "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"$work/demo/chart.png\" \"\")))
      (drawable (car (gimp-image-get-active-drawable image))))
    (plug-in-tintora RUN-NONINTERACTIVE image drawable \"sepia\" 0 0 0)
    (gimp-file-save RUN-NONINTERACTIVE image drawable \"$out\" \"$out\"))" -b "(gimp-quit 0)" \
    >"$work/gimp.log" 2>&1 || true
  [ -s "$out" ] || fail "GIMP did not filter with the plug-in: $(cat "$work/gimp.log")"
  idiff -fail 0 -warn 0 "$out" "$work/program-sepia.png" >/dev/null || fail "$out differs from tintora render"
}
gimp_plug_in="$prefix/lib/gimp/2.0/plug-ins/tintora/tintora"
if [ -e "$gimp_plug_in" ]; then
  [ -x "$gimp_plug_in" ] || fail "$gimp_plug_in is not a program"
  "$prefix/bin/tintora" render --preset sepia "$work/demo/chart.png" "$work/program-sepia.png" >/dev/null
  mkdir -p ~/.config/GIMP/2.10/plug-ins && ln -s ~/.local/lib/gimp/2.0/plug-ins/tintora ~/.config/GIMP/2.10/plug-ins/
  gimp_filters "" "$work/gimp-sepia.png"
fi

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/deb/tintora_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tintora ./usr/bin/tintora-dask ./usr/lib/tintora/tintora.plugin \
  ./usr/lib/tintora/libtintora-files.so \
  ./usr/share/man/man1/tintora.1.gz ./usr/share/bash-completion/completions/tintora \
  ./usr/share/zsh/vendor-completions/_tintora ./usr/share/doc/tintora/copyright \
  ./usr/share/doc/tintora/farm/README.md ./usr/share/doc/tintora/docs/presets/hue_sweep.json \
  ./usr/lib/frei0r-1/tintora.so ./usr/share/tintora/ocio/config.ocio; do
  grep -q " $path\$" <<<"$contents" || fail "$deb holds no $path"
done
if [ -e "$gimp_plug_in" ]; then
  grep -q " ./usr/lib/gimp/2.0/plug-ins/tintora/tintora\$" <<<"$contents" || fail "$deb holds no GIMP plug-in"
fi
[ "$(dpkg-deb -f "$deb" Package)" = tintora ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || fail "no Depends in $deb"
[ "$(dpkg-deb -f "$deb" Suggests)" = python3-distributed ] || fail "$deb does not suggest python3-distributed"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $(dpkg-deb -f "$deb" Depends)"

if [ -n "${CI:-}" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another apt beside this test (the browser test installing chromium)
  # holds the package lock for a while: wait for it rather than fail.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >/dev/null
  [ "$(command -v tintora)" = /usr/bin/tintora ] || fail "tintora on PATH is $(command -v tintora)"
  tintora --version
  tintora demo "$work/demo_from_path" >/dev/null
  # The package is for Debian's Python; a python3 found earlier on PATH (a
  # virtual environment, pyenv) does not read /usr/lib/python3/dist-packages.
  if grep -q 'dist-packages/tintora.*\.so$' <<<"$contents"; then
    /usr/bin/python3 -c "import tintora; tintora.Effect()"
  fi
  if [ -e "$gimp_plug_in" ]; then
    # A fresh GIMP folder: only the package's plug-in, in GIMP's own folder.
    gimp_filters "$(mktemp -d "$work/gimp-config.XXXX")" "$work/gimp-sepia-from-package.png"
  fi
fi
echo "installed program and package checked"
