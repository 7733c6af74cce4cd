#!/usr/bin/env python3
"""The studio under clients that try to starve it, on loopback.

    attack.py [--check] [--seconds S] TINTORA

Starts `TINTORA studio` on the demo chart, times the page's own requests
(the state, the preview, an edit; each on a new connection, as a page whose
connections were closed makes them) with no attack and then while another
process keeps up 150 connections that send a header byte every 2 s, 150 that
connect and send nothing (connecting again whenever closed) and 3 that send
one header line that never ends. Samples the studio's resident memory
throughout, and prints the latencies (median, worst) and peak memory of both.

With --check it fails unless every request of the page was answered 200
within --answer-bound seconds (one by default) during the attack and the
studio's memory stayed within 100 MiB of its peak without the attack.
"""
import argparse
import asyncio
import http.client
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TRICKLING = 150
IDLE = 150
ENDLESS = 3
TRICKLE_PAUSE = 2.0
ANSWER_BOUND = 1.0
MEMORY_BOUND = 100 << 20


async def attack(port, seconds):
    """Runs the attack for `seconds`; returns what it did."""
    stop_at = time.monotonic() + seconds
    done = {'trickling': 0, 'idle': 0, 'endless': 0, 'endless_bytes': 0}

    async def connect(kind):
        while time.monotonic() < stop_at:
            try:
                reader, writer = await asyncio.open_connection('127.0.0.1', port)
                done[kind] += 1
                return reader, writer
            except OSError:
                await asyncio.sleep(0.05)
        return None, None

    async def until_closed(reader, wait):
        try:
            return await asyncio.wait_for(reader.read(4096), timeout=wait) == b''
        except asyncio.TimeoutError:
            return False

    async def trickling():
        while time.monotonic() < stop_at:
            reader, writer = await connect('trickling')
            if writer is None:
                return
            try:
                writer.write(b'GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ')
                while time.monotonic() < stop_at:
                    writer.write(b'p')
                    await writer.drain()
                    if await until_closed(reader, TRICKLE_PAUSE):
                        break
            except OSError:
                pass
            writer.close()

    async def idle():
        while time.monotonic() < stop_at:
            reader, writer = await connect('idle')
            if writer is None:
                return
            try:
                while time.monotonic() < stop_at and not await until_closed(reader, 0.5):
                    pass
            except OSError:
                pass
            writer.close()

    async def endless():
        line = b'p' * 65536
        while time.monotonic() < stop_at:
            reader, writer = await connect('endless')
            if writer is None:
                return
            try:
                writer.write(b'GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ')
                while time.monotonic() < stop_at:
                    writer.write(line)
                    done['endless_bytes'] += len(line)
                    await asyncio.wait_for(writer.drain(), timeout=1)
            except (OSError, asyncio.TimeoutError):
                pass
            writer.close()

    async def announce():
        # The page's requests are timed in the attack's steady state: once
        # as many connections are made as it keeps up, and a trickle's pause
        # after, when the first burst of them all at once (the studio closing
        # most of them as they come, from one address) is over.
        while time.monotonic() < stop_at:
            if done['trickling'] + done['idle'] + done['endless'] >= TRICKLING + IDLE + ENDLESS:
                await asyncio.sleep(TRICKLE_PAUSE)
                break
            await asyncio.sleep(0.01)
        print('attacking', flush=True)

    tasks = [announce()] + [trickling() for _ in range(TRICKLING)] + [idle() for _ in range(IDLE)]
    tasks += [endless() for _ in range(ENDLESS)]
    await asyncio.gather(*tasks)
    return done


class Studio:
    def __init__(self, tintora, work):
        subprocess.run([tintora, 'demo', work], check=True, stdout=subprocess.DEVNULL)
        self.process = subprocess.Popen(
            [tintora, 'studio', os.path.join(work, 'chart.png'), '--out', work, '--port', '0'],
            stdout=subprocess.PIPE, text=True)
        for line in self.process.stdout:
            found = re.search(r'http://\S+', line)
            if found:
                address = urllib.parse.urlparse(found.group(0))
                self.port = address.port
                self.token = urllib.parse.parse_qs(address.query)['token'][0]
                break
        else:
            sys.exit('attack.py: the studio printed no address')
        self.peak = 0
        self.sampling = True
        self.sampler = threading.Thread(target=self.sample)
        self.sampler.start()

    def resident(self):
        with open(f'/proc/{self.process.pid}/status') as status:
            for line in status:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1]) * 1024
        return 0

    def sample(self):
        while self.sampling:
            try:
                self.peak = max(self.peak, self.resident())
            except OSError:
                return
            time.sleep(0.02)

    def take_peak(self):
        peak, self.peak = self.peak, 0
        return peak

    def request(self, method, path):
        """The status and seconds of one request on a new connection."""
        start = time.monotonic()
        try:
            connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=5)
            connection.request(method, path, headers={'X-Tintora-Token': self.token})
            response = connection.getresponse()
            response.read()
            status = response.status
            connection.close()
        except OSError:
            status = -1
        return status, time.monotonic() - start

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        code = self.process.wait(timeout=30)
        self.sampling = False
        self.sampler.join()
        return code


def page_round(studio, round_number):
    """The page's requests of one edit: the edit, the state, the preview."""
    return [studio.request('POST', f'/api/param?index=4&value={10 + round_number % 20}'),
            studio.request('GET', '/api/state'),
            studio.request('GET', '/api/image?view=after')]


def timed_rounds(studio, until):
    results = []
    round_number = 0
    while time.monotonic() < until or round_number == 0:
        results += page_round(studio, round_number)
        round_number += 1
    return results


def summary(label, results, peak):
    seconds = [s for _, s in results]
    print(f'{label}: {len(results)} requests, median {statistics.median(seconds) * 1000:.1f} ms, '
          f'worst {max(seconds) * 1000:.1f} ms; peak resident memory {peak / (1 << 20):.1f} MiB')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('tintora')
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--seconds', type=float, default=12)
    parser.add_argument('--answer-bound', type=float, default=ANSWER_BOUND,
                        help='with --check, the longest a page request may take under attack, '
                        'in seconds (default %(default)s)')
    parser.add_argument('--attack-port', type=int, help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.attack_port:
        print(json.dumps(asyncio.run(attack(options.attack_port, options.seconds))))
        return 0

    with tempfile.TemporaryDirectory() as work:
        studio = Studio(options.tintora, work)
        calm = timed_rounds(studio, time.monotonic() + 3)
        calm_peak = studio.take_peak()
        # The attack from a process of its own, so that it never holds up
        # the timing here.
        attacker = subprocess.Popen(
            [sys.executable, __file__, options.tintora, '--attack-port', str(studio.port),
             '--seconds', str(options.seconds)], stdout=subprocess.PIPE, text=True)
        # Timed from the moment the attack is steady (a trickle's pause
        # after its connections are made), ending before the attack does.
        said = attacker.stdout.readline()
        if said != 'attacking\n':
            sys.exit(f'attack.py: the attack did not start: {said!r}')
        attacked = timed_rounds(studio, time.monotonic() + options.seconds - 3 - TRICKLE_PAUSE)
        done = json.loads(attacker.communicate()[0])
        attacked_peak = studio.take_peak()
        after = studio.request('GET', '/api/state')
        code = studio.stop()

    summary('no attack', calm, calm_peak)
    summary('under attack', attacked, attacked_peak)
    print(f'the attack: {done["trickling"]} trickling, {done["idle"]} idle and {done["endless"]} '
          f'endless-line connections, {done["endless_bytes"] >> 20} MiB of endless lines written')
    if not options.check:
        return 0
    failures = []
    for status, seconds in attacked:
        if status != 200 or seconds > options.answer_bound:
            failures.append(f'a page request under attack: status {status} after {seconds:.2f} s')
    if attacked_peak > calm_peak + MEMORY_BOUND:
        failures.append(f'the studio grew from {calm_peak >> 20} to {attacked_peak >> 20} MiB')
    if done['trickling'] + done['idle'] <= TRICKLING + IDLE:
        failures.append('the studio closed none of the connections that never sent a whole request')
    if after[0] != 200:
        failures.append(f'after the attack the studio answered {after[0]}')
    if code != 0:
        failures.append(f'the studio ended with {code} on SIGINT')
    for failure in failures[:10]:
        print('attack.py:', failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
