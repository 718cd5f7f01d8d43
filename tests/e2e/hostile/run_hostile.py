#!/usr/bin/env python3
"""The engine against replies built to hurt it.

Every case runs talvoranest-probe (the player's engine) in a child process with an address-space
limit, against one reply of the local test server, and checks that it played or failed with an
error code, that the process lived, and that its peak resident memory stayed under the ceiling;
for some, also that its CPU time stayed within a few times a plain station's in the same run.

  run_hostile.py PROBE FIXTURES [--report]   (--report prints every case and never fails)
"""

import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "server"))
import server_control  # noqa: E402

# A normal station takes about 39 MB in the probe (the MP3 and AAC tone streams), the player
# about 60 MB; a hostile one may take half as much again, never more.
CEILING_MB = 60
ADDRESS_SPACE = 1 << 30
PLAYS, FAILS, EITHER = "plays", "fails", "plays or fails"

CASES = [
    # Normal stations first: the harness itself works and shows what a station takes.
    ("mp3 station", "/stream?fmt=mp3&icy=1&metaint=8192", PLAYS),
    ("aac station", "/stream?fmt=aac", PLAYS),
    ("HLS map of 1 MB copied into 10,000 segments", "/hostile/hls-map.m3u8", EITHER),
    ("HLS segment addresses of 100 KB", "/hostile/hls-long-uri.m3u8", FAILS),
    ("HLS master naming itself", "/hostile/hls-master-self.m3u8", FAILS),
    ("HLS segments with a 256 MB ID3 frame", "/hostile/hls-id3.m3u8", EITHER),
    ("HLS target 0, 0.001 s segments all 404", "/hostile/hls-storm.m3u8", FAILS),
    ("HLS target 0, 0.001 s segments all empty", "/hostile/hls-storm.m3u8?empty=1", FAILS),
    ("MP4 with 16 tracks of 349,500 samples each", "/hostile/mp4-tracks.mp4", EITHER),
    ("FFmpeg concat script opening a local file", "/hostile/ffconcat", FAILS),
    ("WAV at 1 Hz", "/hostile/wav-1hz", FAILS),
    ("WAV with 65,535 channels", "/hostile/wav-many-channels", FAILS),
    ("Ogg Vorbis at 1 Hz", "/hostile/vorbis-1hz", FAILS),
    ("ASF with 2^32-1 header objects", "/hostile/asf-counts", FAILS),
    ("Ogg packet that never ends", "/hostile/ogg-endless-packet", FAILS),
    ("header lines that never end", "/hostile/headers-endless", FAILS),
    ("one header line of 2 MB", "/stream?hdr_kib=2048&hdr_line=1", EITHER),
    ("icy-metaint of 2^32-1", "/hostile/metaint-huge", EITHER),
    ("metadata storm: 4080-byte titles every 16 bytes",
     "/stream?fmt=mp3&icy=1&metaint=16&meta255=1&force_meta=1&flood=1000000&pace=0", EITHER),
    ("random bytes as audio/mpeg", "/stream?garbage=1", FAILS),
    ("a .pls naming itself", "/hostile/pls-self.pls", FAILS),
    ("a chain of 1,000 .m3u playlists", "/hostile/m3u-chain.m3u", FAILS),
    ("redirects for ever", "/redirect?loop=1", FAILS),
    ("one byte a second", "/stream?drip=all", FAILS),
    ("Windows Media header claiming 2 MiB", "/mmsh?big_header=1", EITHER),
    ("Windows Media packets longer than declared", "/mmsh?big_packets=1", EITHER),
    ("Windows Media random bytes", "/mmsh?garbage=play", EITHER),
    ("Windows Media with 10,000 empty data chunks a second", "/mmsh?empty=10000", EITHER),
    ("ICY reconnections of 300 KB of zeros and a 0x01", "/hostile/icy-zeros", EITHER),
    ("Vorbis setup of 256 codebooks, 1 MB each once built", "/hostile/vorbis-codebooks", FAILS),
    ("Ogg links of 100,000 comments, distinct keys", "/hostile/ogg-comments", PLAYS),
    ("Ogg links of 100,000 comments, one key", "/hostile/ogg-comments?repeat=1", PLAYS),
    ("MP3 after an ID3 tag of 100,000 frames", "/hostile/id3-head", EITHER),
    ("MP3 after an ID3 tag of 6,000 frames (100 KB)", "/hostile/id3-head?frames=6000", PLAYS),
    ("AAC after an ID3 tag of 6,000 frames (100 KB)", "/hostile/id3-head?fmt=aac&frames=6000",
     PLAYS),
    ("ADTS AAC with an ID3 tag of 10,000 frames every 4 frames", "/hostile/id3-adts", PLAYS),
]

# Cases whose requests are counted: the most a second the server may see while the probe runs
# (over at least a second, so the first few requests of a short run count as one second's).
MAX_REQUESTS_A_SECOND = {"/hostile/hls-storm.m3u8": 10, "/hostile/hls-storm.m3u8?empty=1": 10}

# Cases whose CPU time is bounded: (at most this many times the plain station's, probe seconds).
# The plain station is the first case, probed as long in the same run: a ratio, not a time.
MAX_CPU_OF_PLAIN = {"/mmsh?empty=10000": (3, 10), "/hostile/icy-zeros": (3, 10),
                    "/hostile/ogg-comments": (3, 10), "/hostile/ogg-comments?repeat=1": (3, 10),
                    "/hostile/id3-head": (3, 10), "/hostile/id3-head?frames=6000": (3, 10),
                    "/hostile/id3-head?fmt=aac&frames=6000": (3, 10),
                    "/hostile/id3-adts": (3, 10)}


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def run_probe(probe, url, folder, seconds=4):
    """(exit code or -signal, output, peak resident KiB, CPU seconds) of one bounded probe run."""
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(
            [probe, "--seconds", str(seconds), "--timeout", "5000", url], cwd=folder, stdout=out,
            stderr=subprocess.STDOUT, preexec_fn=limit_address_space,
            env=dict(os.environ, SDL_AUDIODRIVER="dummy", PULSE_SERVER="unix:/nonexistent"))
        deadline = time.monotonic() + 60
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                proc.kill()
            time.sleep(0.05)
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        return (proc.returncode, out.read().decode(errors="replace"), usage.ru_maxrss,
                usage.ru_utime + usage.ru_stime)


def outcome(code, output):
    if code == 0 and "opened in" in output:
        return PLAYS
    if code == 1 and re.search(r"^error -?\d+: ", output, re.M):
        return FAILS
    return None


def requests_a_second(server, path, started):
    """Requests to the case's route (its playlist and segments) since `started`, a second."""
    route = path.split("?")[0].rsplit(".", 1)[0]
    elapsed = max(time.time() - started, 1.0)
    seen = [r for r in server.requests() if r["time"] >= started and r["path"].startswith(route)]
    return len(seen) / elapsed


def write_marker(folder):
    """A WAV the concat script names: played, it would prove a nested open."""
    with wave.open(os.path.join(folder, "marker.wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b"\x10\x20" * 44100 * 4)


def main(argv):
    probe, fixtures = os.path.abspath(argv[1]), argv[2]
    report = "--report" in argv
    if not os.access(probe, os.X_OK):
        print(f"SKIP: {probe} is not built")
        return 77
    server_control.make_fixtures(fixtures)
    audio = [os.path.join(fixtures, n) for n in ("tone.mp3", "tone.aac", "tone.ogg", "tone.wma")]
    failures = []
    with tempfile.TemporaryDirectory() as folder, \
            server_control.StreamServer(audio, max_seconds=900) as server:
        write_marker(folder)
        plain_cpu = {}  # probe seconds: the plain station's CPU seconds
        for name, path, expected in CASES:
            cpu_ratio, seconds = MAX_CPU_OF_PLAIN.get(path, (None, 4))
            if cpu_ratio and seconds not in plain_cpu:
                plain_cpu[seconds] = run_probe(probe, server.url(CASES[0][1]), folder, seconds)[3]
            started = time.time()
            code, output, peak, cpu = run_probe(probe, server.url(path), folder, seconds)
            plain_cpu.setdefault(seconds, cpu)  # the first case is the plain station
            got = outcome(code, output)
            line = f"{name:55} {got or 'exit ' + str(code):15} peak {peak / 1024:6.1f} MB"
            rate = requests_a_second(server, path, started) \
                if path in MAX_REQUESTS_A_SECOND else None
            if rate is not None:
                line += f", {rate:.1f} requests/s"
            line += f", CPU {cpu:.2f} s"
            over_cpu = cpu_ratio and cpu > cpu_ratio * plain_cpu[seconds]
            if cpu_ratio:
                line += f" ({cpu / max(plain_cpu[seconds], 0.01):.1f}x plain over {seconds} s)"
            print(line, flush=True)
            if got is None or (expected != EITHER and got != expected) or \
                    peak > CEILING_MB * 1024 or \
                    (rate or 0) > MAX_REQUESTS_A_SECOND.get(path, 0) or over_cpu:
                failures.append(line + "\n" + output[-2000:])
    for failure in failures:
        print("\nFAILED:", failure)
    return 0 if report or not failures else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
