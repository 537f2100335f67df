#!/usr/bin/env python3
"""Idle footprint of `orvane` on a desktop: resident memory and CPU ticks over a quiet minute.

Under a private Xvfb with a tray host (trayer) and a compositor (xcompmgr), each program starts
in a fresh home folder, is left 10 s to settle, then is measured for DURATION seconds: the CPU
ticks it used (user + system, in clock ticks of 1/100 s), its resident set at the end (VmRSS)
and its peak resident set (VmHWM, start-up included). Rows: orvane with the boost off (the real
displays: Linux reports no EDR headroom), orvane --simulated-displays with the boost on, and two
Qt tray utilities from Debian for comparison (copyq, flameshot) when they are installed.

    bench/desktop_footprint.py [--displays FIRST-LAST] [ORVANE_BINARY] [DURATION]

The Xvfb display is the first free number in FIRST-LAST (default 180-239).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_session import start_xvfb, ticks

SETTLE = 10


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def measure(name, argv, env, duration, ready=None):
    home = tempfile.mkdtemp(prefix="footprint-")
    run = os.path.join(home, "run")
    os.makedirs(run, mode=0o700)
    os.makedirs(os.path.join(home, "config", "orvane"))
    with open(os.path.join(home, "config", "orvane", "com.quillmoss.orvane.json"), "w") as f:
        f.write('{"seenOnboarding": true, "seenV2Onboarding": true}')
    child_env = dict(env, HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, "config"),
                     XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    process = subprocess.Popen(argv, env=child_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE)
        note = ""
        if ready is not None:
            note = " (boost on)" if ready(home) else " (boost NOT on)"
        if process.poll() is not None:
            print(f"{name:40s} ended early with status {process.returncode}", flush=True)
            return
        start = ticks(process.pid)
        time.sleep(duration)
        used = ticks(process.pid) - start
        rss, peak = status_kib(process.pid, "VmRSS") / 1024, status_kib(process.pid, "VmHWM") / 1024
        print(f"{name + note:40s} {rss:7.1f} MB resident ({peak:5.1f} MB peak)  {used:4d} CPU ticks in {duration} s"
              f" ({used * 10 / duration:.1f} per 10 s)", flush=True)
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def boosted(home):
    log = os.path.join(home, "data", "Orvane", "orvane-technical.log")
    try:
        with open(log) as f:
            return "HDR gate ready" in f.read()
    except OSError:
        return False


def main():
    args = sys.argv[1:]
    displays = range(180, 240)
    if len(args) >= 2 and args[0] == "--displays":
        first, _, last = args[1].partition("-")
        displays = range(int(first), int(last or first) + 1)
        del args[:2]
    binary = args.pop(0) if args and not args[0].isdigit() else "build/release/Orvane/orvane"
    duration = int(args[0]) if args else 60
    if not os.access(binary, os.X_OK):
        sys.exit(f"desktop_footprint: no program at {binary}")
    with tempfile.TemporaryDirectory() as work:
        xvfb, display = start_xvfb(work, displays, "desktop_footprint")
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env["DISPLAY"] = display
        helpers = [subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                     "--height", "24", "--tint", "0xdddddd", "--transparent", "false"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL),
                   subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        try:
            time.sleep(1)
            print(f"idle footprint under Xvfb {display} with trayer and xcompmgr, {duration} s after {SETTLE} s",
                  flush=True)
            measure("orvane (boost off)", [binary], env, duration)
            measure("orvane --simulated-displays", [binary, "--simulated-displays"], env, duration, boosted)
            for other in ("copyq", "flameshot"):
                path = shutil.which(other)
                if path:
                    measure(other, [path], env, duration)
                else:
                    print(f"{other:40s} not installed", flush=True)
        finally:
            for helper in helpers:
                helper.terminate()
                helper.wait()
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
