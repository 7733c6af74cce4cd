#!/usr/bin/env bash
# Renders every preset of the library on the built-in chart and scene and
# writes before/after pictures (320 pixels wide each, side by side) into
# docs/images/presets/, and docs/presets.md showing them. Takes a built
# build folder (default build); run it again after changing a preset.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tintora=$build/bin/tintora
images=docs/images/presets
work=$(mktemp -d "$build/gallery.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$tintora" demo "$work" >/dev/null
samples=(chart scene)
for sample in "${samples[@]}"; do
  oiiotool "$work/$sample.png" --resize 320x0 -o "$work/$sample-before.png"
done
mkdir -p "$images"
rm -f "$images"/*.png

page=docs/presets.md
{
  echo "# Looks"
  echo
  echo "The presets that come with the program (\`presets/\`), each on the built-in chart and"
  echo "scene (\`tintora demo\`), before and after. Use one by its name:"
  echo
  echo "    tintora render IN OUT --preset teal-orange"
  echo
  echo "\`tintora preset list\` lists them. Made by \`scripts/preset_gallery.sh\`."
  echo
  echo "Less of a look: \`--mix 0.5\` keeps half of it, each colour channel blended with the"
  echo "image's (\`--mix 0\` is the image, 1 the look alone). A preset of your own says the same"
  echo "with a top-level \`\"mix\": 0.5\`, which \`--mix\` overrides; see"
  echo "[file-formats.md](file-formats.md#the-mix)."
} >"$page"

"$tintora" preset list >"$work/list"
while read -r name description; do
  {
    echo
    echo "## $name"
    echo
    echo "$description."
    echo
  } >>"$page"
  for sample in "${samples[@]}"; do
    "$tintora" render "$work/$sample.png" "$work/$name-$sample.png" --preset "$name" \
      --log lines >/dev/null
    oiiotool --nosoftwareattrib "$work/$sample-before.png" "$work/$name-$sample.png" --resize 320x0 \
      --mosaic:pad=4 2x1 --eraseattrib "Exif:ImageHistory" -o "$images/$name-$sample.png"
    echo "![$name on the $sample, before and after](images/presets/$name-$sample.png)" >>"$page"
  done
done <"$work/list"
echo "Wrote $page and $(find "$images" -mindepth 1 -maxdepth 1 | wc -l) pictures into $images"
