#!/usr/bin/env python3
"""Edits of a look with many keys in the studio: time and memory.

    keyed_edits.py [--edits N] TINTORA [KEYS...]

For each count of keys (10000 and 100000 unless given), writes a preset
whose master hue and saturation and reds' range are keyed on every frame,
opens the studio on the demo chart with it, makes N edits (20 unless given)
of the master saturation (each sets a key) and prints the median and slowest
edit and the studio's resident memory before and after.
"""
import argparse
import http.client
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse


def resident(pid):
    with open(f'/proc/{pid}/status') as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1]) << 10
    return 0


def run(tintora, keys, edits, work):
    preset = os.path.join(work, f'keys{keys}.json')
    with open(preset, 'w') as out:
        json.dump({'keys': [{'frame': frame, 'master': {'hue': frame % 180, 'saturation': frame % 50},
                             'reds': {'rangeEnd': 15 + frame % 20}}
                            for frame in range(1, keys + 1)]}, out)
    studio = subprocess.Popen([tintora, 'studio', os.path.join(work, 'chart.png'), '--out', work,
                               '--port', '0', '--preset', preset], stdout=subprocess.PIPE, text=True)
    for line in studio.stdout:
        found = re.search(r'http://\S+', line)
        if found:
            break
    address = urllib.parse.urlparse(found.group(0))
    token = urllib.parse.parse_qs(address.query)['token'][0]
    connection = http.client.HTTPConnection('127.0.0.1', address.port, timeout=600)

    def post(path):
        connection.request('POST', path, headers={'X-Tintora-Token': token})
        response = connection.getresponse()
        response.read()
        return response.status

    before = resident(studio.pid)
    seconds = []
    for edit in range(edits):
        start = time.monotonic()
        status = post(f'/api/param?index=4&value={edit - 10}')
        seconds.append(time.monotonic() - start)
        if status != 200:
            sys.exit(f'keyed_edits.py: an edit was answered {status}')
    after = resident(studio.pid)
    studio.send_signal(signal.SIGINT)
    studio.wait()
    print(f'{keys} keys: {edits} edits, median {statistics.median(seconds) * 1000:.1f} ms, slowest '
          f'{max(seconds) * 1000:.1f} ms; resident {before >> 20} -> {after >> 20} MiB')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('tintora')
    parser.add_argument('keys', type=int, nargs='*', default=[10000, 100000])
    parser.add_argument('--edits', type=int, default=20)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([options.tintora, 'demo', work], check=True, stdout=subprocess.DEVNULL)
        for keys in options.keys:
            run(options.tintora, keys, options.edits, work)


if __name__ == '__main__':
    main()
