"""What the desktop benchmarks share: a private Xvfb, a process's CPU ticks, waiting for a condition."""

import os
import subprocess
import sys
import time


def start_xvfb(work, displays, who):
    """Starts Xvfb on the first free display number of `displays`: (process, ":N")."""
    for n in displays:
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        ready = os.path.join(work, f"ready{n}")
        with open(ready, "w") as f:
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                     "-noreset", "-displayfd", str(f.fileno())], pass_fds=(f.fileno(),),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.getsize(ready) > 0 or xvfb.poll() is not None:
                break
            time.sleep(0.1)
        if os.path.getsize(ready) > 0:
            return xvfb, f":{n}"
        xvfb.kill()
        xvfb.wait()
    sys.exit(f"{who}: no Xvfb")


def ticks(pid):
    """User and system CPU time of `pid`, in clock ticks of 1/100 s."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def wait_for(predicate, limit):
    """Polls `predicate` until it holds or `limit` seconds pass; answers its last value."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()
