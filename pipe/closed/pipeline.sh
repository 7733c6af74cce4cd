(/work/wt/pipe/build/bin/tintora pipe --size 1024x1024 --pix-fmt rgb48le < './pipe/closed/in.raw'; echo status $? >&2) | head -c 1 >/dev/null
