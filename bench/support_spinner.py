#!/usr/bin/env python3
"""What the Support window costs while its download has failed: CPU ticks over DURATION seconds.

A download that fails (here: the FAQ host refuses the connection) leaves the window loading for
as long as it is open, its spinner turning. Under a private Xvfb with a tray host (trayer) and a
compositor (xcompmgr), orvane starts in a fresh home whose settings name a refusing FAQ host; the
Support window is opened from the tray menu, left 10 s to settle, and the CPU ticks (user +
system, 1/100 s) of the process are counted over DURATION seconds (the screens draw with Qt
Quick's software renderer). With --before REV the same run uses the Support window's QML of that
revision as well (the resources copied, that one file replaced), for a figure before a change.

    bench/support_spinner.py [--before REV] [--displays FIRST-LAST] [ORVANE_BINARY] [DURATION]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_session import start_xvfb, ticks, wait_for

SETTLE = 10


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout


def tray_icon(env):
    """The point where the tray shows Orvane's icon, once it is docked."""
    tray = []
    if not wait_for(lambda: tray.extend(xdotool(env, "search", "--onlyvisible", "--class", "trayer").split())
                    or tray, 10):
        return None
    geometry = {}

    def docked():
        geometry.clear()
        for line in xdotool(env, "getwindowgeometry", "--shell", tray[0]).splitlines():
            key, _, value = line.partition("=")
            geometry[key] = int(value) if value.lstrip("-").isdigit() else value
        return geometry.get("WIDTH", 0) >= 10  # grown from nothing to the icon's width

    if not wait_for(docked, 10):
        return None
    return geometry["X"] + geometry["WIDTH"] - 12, geometry["Y"] + geometry["HEIGHT"] // 2


def run(orvane, env, duration):
    """Ticks over `duration` with the Support window open after its download failed."""
    app = subprocess.Popen([orvane], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        icon = tray_icon(env)
        if icon is None:
            return None
        # The status menu, then "Support": four up from the bottom (Quit, Check for Updates,
        # Preferences..., Support).
        def support_window():
            return xdotool(env, "search", "--onlyvisible", "--name", "^Support$").strip()

        for _ in range(3):
            xdotool(env, "mousemove", str(icon[0]), str(icon[1]), "click", "1")
            time.sleep(1)
            xdotool(env, "key", "Up", "Up", "Up", "Up", "Return")
            if wait_for(support_window, 10):
                break
        else:
            return None
        time.sleep(SETTLE)
        before = ticks(app.pid)
        time.sleep(duration)
        return ticks(app.pid) - before
    finally:
        app.terminate()
        try:
            app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()


def main():
    args = sys.argv[1:]
    before = None
    displays = range(180, 240)
    while args and args[0].startswith("--"):
        if args[0] == "--before":
            before, args = args[1], args[2:]
        elif args[0] == "--displays":
            first, last = args[1].split("-")
            displays, args = range(int(first), int(last) + 1), args[2:]
        else:
            sys.exit(__doc__)
    orvane = os.path.abspath(args[0] if args else "build/release/Orvane/orvane")
    duration = int(args[1]) if len(args) > 1 else 30
    for tool in ("Xvfb", "trayer", "xcompmgr", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"support_spinner: {tool} is not installed")

    work = tempfile.mkdtemp(prefix="orvane-spinner-")
    helpers = []
    try:
        xvfb, display = start_xvfb(work, displays, "support_spinner")
        helpers.append(xvfb)
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=display, QML_DISABLE_DISTANCEFIELD="1")
        helpers.append(subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                         "--height", "24"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        helpers.append(subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        variants = [("as built", None)]
        if before is not None:
            resources = os.path.join(os.path.dirname(orvane), "..", "resources")
            old = os.path.join(work, "resources-before")
            shutil.copytree(resources, old)
            qml = subprocess.run(["git", "show", f"{before}:Orvane/Screens/qml/SupportScreen.qml"],
                                 capture_output=True, text=True, check=True).stdout
            with open(os.path.join(old, "qml", "SupportScreen.qml"), "w") as f:
                f.write(qml)
            variants.append((f"QML of {before}", old))

        print(f"Support window after a refused download, CPU ticks (1/100 s) over {duration} s:")
        for name, resources in variants:
            home = tempfile.mkdtemp(dir=work)
            run_env = dict(env, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                           XDG_RUNTIME_DIR=f"{home}/run")
            if resources:
                run_env["ORVANE_RESOURCES"] = resources
            os.makedirs(f"{home}/config/orvane")
            os.makedirs(f"{home}/run", mode=0o700)
            with open(f"{home}/config/orvane/com.quillmoss.orvane.json", "w") as f:
                json.dump({"seenOnboarding": True, "seenV2Onboarding": True}, f)
            with open(f"{home}/config/orvane/settings.json", "w") as f:
                json.dump({"supportHost": "127.0.0.1:9"}, f)  # the discard port: refused
            used = run(orvane, run_env, duration)
            shown = "no Support window" if used is None else f"{used:6d}"
            print(f"  {name:24s} {shown}", flush=True)
    finally:
        for helper in reversed(helpers):
            helper.terminate()
            helper.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
