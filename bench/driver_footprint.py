#!/usr/bin/env python3
"""Peak memory of `orvane --simulate` with the boost on for many simulated hours.

Each run is a fresh process: it enables the boost on both simulated displays, lets the given
number of virtual hours pass an hour at a time, and ends with its input. The peak resident set
of that process is what the run reports; it should not grow with the hours.

    bench/driver_footprint.py [ORVANE_BINARY] [HOURS ...]

Defaults: build/release/Orvane/orvane and 1 10 100 hours.
"""

import os
import subprocess
import sys
import time


def peak_kib(binary, hours):
    script = ("enable\n" + "wait 3600\n" * hours).encode()
    started = time.monotonic()
    read_end, write_end = os.pipe()
    with open(os.devnull, "wb") as devnull:
        process = subprocess.Popen([binary, "--simulate"], stdin=read_end, stdout=subprocess.PIPE,
                                   stderr=devnull)
    os.close(read_end)
    with os.fdopen(write_end, "wb") as writer:
        writer.write(script)
    transcript = process.stdout.read().decode()
    process.stdout.close()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - started
    return usage.ru_maxrss, os.waitstatus_to_exitcode(status), elapsed, transcript


def main():
    args = sys.argv[1:]
    binary = args.pop(0) if args and not args[0].isdigit() else "build/release/Orvane/orvane"
    hours_list = [int(a) for a in args] or [1, 10, 100]
    if not os.access(binary, os.X_OK):
        sys.exit(f"driver_footprint: no program at {binary} (build the release preset first)")
    print(f"{'hours':>6} {'peak RSS':>10} {'wall':>8}")
    status = 0
    for hours in hours_list:
        peak, code, elapsed, transcript = peak_kib(binary, hours)
        boosted = "state on (orvaneStatusUpdated posted)" in transcript
        # The last state the run reports (the transcript goes on with the program's end).
        states = [line for line in transcript.splitlines() if "] state " in line]
        ended = bool(states) and states[-1].endswith("state off (orvaneStatusUpdated posted)")
        note = "" if code == 0 and boosted and ended else "  (the run did not boost and end as expected)"
        if note:
            status = 1
        print(f"{hours:>6} {peak / 1024:>7.1f} MiB {elapsed:>7.2f}s{note}")
    return status


if __name__ == "__main__":
    sys.exit(main())
