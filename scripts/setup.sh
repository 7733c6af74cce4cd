#!/usr/bin/env bash
# Installs the Debian packages the build and its checks need, when any is missing
# (`setup.sh fuzz`: also those of the fuzzers).
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libopenimageio-dev libcairo2-dev
          openimageio-tools libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
          libcpp-httplib-dev libmicrohttpd-dev clang-format python3-distributed ffmpeg opencolorio-tools libopencolorio-dev
          pybind11-dev python3-numpy python3-dev
          shellcheck pyflakes3 nodejs  # scripts/check_scripts.sh
          dpkg-dev file  # dpkg-dev, file: the .deb's dependencies (dpkg-shlibdeps)
          frei0r-plugins-dev melt gstreamer1.0-tools gstreamer1.0-plugins-bad)  # the frei0r filter and its hosts
# The GIMP plug-in (hostapp/adapters/gimp), its batch tests and the dialog's screenshot.
packages+=(gimp libgimp2.0-dev xvfb python3-gi gir1.2-gtk-3.0)
# The benchmarks' comparisons with OpenCV (bench/kernels/compare_with_opencv.py,
# bench/python); never the build.
packages+=(python3-opencv)
# The fuzzers (scripts/fuzz.sh) also need clang and its libFuzzer runtime.
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
