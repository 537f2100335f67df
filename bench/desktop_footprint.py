#!/usr/bin/env python3
"""Desktop footprint of `orvane` beside other Qt tray utilities, measured in one run.

Under a private Xvfb with a tray host (trayer) and a compositor (xcompmgr), each program starts
in a fresh home folder, is left SETTLE seconds to settle, then is measured for DURATION seconds:
its resident and proportional memory (Rss and Pss of /proc/PID/smaps_rollup, the median of a
sample every 5 s, summed over the program's processes), its threads, the CPU ticks it used
(user + system, 1/100 s) and its voluntary context switches (both per 10 s). Rows:

  - a bare Qt 6 tray (bench/bare_tray/bare_tray.cpp: an icon, a menu, a 1 Hz timer), which this
    script builds with the same compiler and Qt;
  - orvane with analytics off (no project key: no request is ever sent);
  - orvane with analytics on (a project key, and a build whose service is a loopback sink
    started here; its first request comes at launch), built beside the release build in
    build/release-analytics; --no-analytics leaves it out;
  - copyq and flameshot when installed (apt-get install copyq flameshot).

Then orvane, analytics off, as a user goes through its screens: Preferences opened from the
tray menu, each of its four panes clicked, closed as a window manager closes a window; 20 more
openings and closings; the Support window once, then 20 times; and as a fresh install starts it,
with the onboarding open, then closed. Memory after each (3 s after the
last close), and the time from the menu pick to the first frame of the window's screens (as the
program logs it with QT_LOGGING_RULES=orvane.screens.info=true, on the monotonic clock) for the
first opening and the median of the later ones.

    bench/desktop_footprint.py [--displays FIRST-LAST] [--no-analytics] [ORVANE_BINARY] [DURATION]

The Xvfb display is the first free number in FIRST-LAST (default 180-239). Goals (printed with
the table): idle resident <= 32 MB and <= 1.3x the bare tray; after the last screen closed,
within 8 MB of idle; a first opening <= 0.6 s; <= 2 CPU ticks per 10 s idle.
"""

import http.server
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from desktop_session import start_xvfb, ticks, wait_for

SETTLE = 10
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
XWINDOW = os.path.join(SOURCE, "scripts", "xwindow")
CYCLES = 20


# --- processes and their figures ---------------------------------------------------------------

def children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def process_tree(pid):
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children_of(p))
    return tree


def read_fields(path, names):
    out = dict.fromkeys(names, 0)
    try:
        with open(path) as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in out:
                    out[key] = int(rest.split()[0])
    except OSError:
        pass
    return out


def tree_ticks(pids):
    total = 0
    for pid in pids:
        try:
            total += ticks(pid)
        except OSError:  # a child that ended between the listing and the read
            pass
    return total


def switches(pids):
    return sum(read_fields(f"/proc/{pid}/status", ["voluntary_ctxt_switches"])["voluntary_ctxt_switches"]
               for pid in pids)


def memory(pids):
    """(resident MB, proportional MB, threads) of the processes now."""
    rss = pss = threads = 0
    for pid in pids:
        m = read_fields(f"/proc/{pid}/smaps_rollup", ["Rss", "Pss"])
        rss += m["Rss"]
        pss += m["Pss"]
        threads += read_fields(f"/proc/{pid}/status", ["Threads"])["Threads"]
    return rss / 1024, pss / 1024, threads


def maps_library(pid, name):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return any(f"/{name}" in line for line in f)
    except OSError:
        return False


def memory_over(pids, seconds, every=1.0):
    samples = []
    end = time.monotonic() + seconds
    while True:
        samples.append(memory(pids))
        if time.monotonic() + every > end:
            break
        time.sleep(every)
    return tuple(statistics.median(s[i] for s in samples) for i in range(3))


# --- the programs ------------------------------------------------------------------------------

class Program:
    """A program in a fresh home folder on the bench's X server; its standard error is kept."""

    def __init__(self, argv, env, settings=None, onboarding=False):
        self.home = tempfile.mkdtemp(prefix="footprint-")
        run = os.path.join(self.home, "run")
        os.makedirs(run, mode=0o700)
        config = os.path.join(self.home, "config", "orvane")
        os.makedirs(config)
        if not onboarding:  # a fresh install shows the onboarding at start
            with open(os.path.join(config, "com.quillmoss.orvane.json"), "w") as f:
                f.write('{"seenOnboarding": true, "seenV2Onboarding": true}')
        if settings:
            path = os.path.join(config, "settings.json")
            with open(path, "w") as f:
                f.write(settings)
            os.chmod(path, 0o600)
        child_env = dict(env, HOME=self.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                         XDG_DATA_HOME=os.path.join(self.home, "data"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                         QT_LOGGING_RULES="orvane.screens.info=true", QT_FORCE_STDERR_LOGGING="1")
        self.lines = []
        self.process = subprocess.Popen(argv, env=child_env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.append(line.rstrip("\n"))

    def pids(self):
        return process_tree(self.process.pid)

    def alive(self):
        return self.process.poll() is None

    def first_frames(self, after):
        """Monotonic times of the screens' first frames logged after `after`."""
        times = []
        for line in list(self.lines):
            m = re.search(r"first frame of (\S+) at ([0-9.]+)", line)
            if m and float(m.group(2)) >= after:
                times.append((m.group(1), float(m.group(2))))
        return times

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def idle_row(name, argv, env, duration, settings=None):
    program = Program(argv, env, settings)
    try:
        time.sleep(SETTLE)
        if not program.alive():
            return {"name": name, "error": f"ended early with status {program.process.returncode}"}
        pids = program.pids()
        t0, s0 = tree_ticks(pids), switches(pids)
        samples = []
        end = time.monotonic() + duration
        while time.monotonic() < end:
            samples.append(memory(program.pids()))
            time.sleep(min(5, max(0.0, end - time.monotonic())))
        pids = program.pids()
        used, woke = tree_ticks(pids) - t0, switches(pids) - s0
        rss, pss, threads = (statistics.median(s[i] for s in samples) for i in range(3))
        if name.startswith("orvane"):
            name += " (libcurl loaded)" if maps_library(program.process.pid, "libcurl") else " (no libcurl)"
        return {"name": name, "rss": rss, "pss": pss, "threads": threads, "ticks": used * 10 / duration,
                "switches": woke * 10 / duration}
    finally:
        program.stop()


# --- driving orvane's screens ------------------------------------------------------------------

def run(argv, env, check=True):
    return subprocess.run(argv, env=env, check=check, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


def find_window(env, name):
    out = subprocess.run([XWINDOW, "find", "--name", name, "--visible"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    ids = out.stdout.split()
    return ids[0] if out.returncode == 0 and ids else None


def geometry(env, window):
    values = dict(line.split("=", 1) for line in run([XWINDOW, "geometry", window], env).split())
    return {k: int(v) for k, v in values.items()}


class Driver:
    def __init__(self, program, env):
        self.program, self.env = program, env
        tray = run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "trayer"], env).split()[0]
        wait_for(lambda: geometry(env, tray)["WIDTH"] > 1, 10)
        g = geometry(env, tray)
        self.icon = (g["X"] + g["WIDTH"] - 12, g["Y"] + g["HEIGHT"] // 2)

    def pick(self, ups, window_name, screens):
        """Opens the tray menu, picks the item `ups` up from its bottom; the seconds from the pick
        to the first frame of the window's `screens` screens, and the window."""
        for _ in range(3):
            run(["xdotool", "mousemove", str(self.icon[0]), str(self.icon[1]), "click", "1"], self.env)
            time.sleep(0.6)
            run(["xdotool", "key"] + ["Up"] * (ups - 1), self.env)
            start = time.monotonic()
            run(["xdotool", "key", "Up", "Return"], self.env)
            if wait_for(lambda: len(self.program.first_frames(start)) >= screens, 8):
                break
            # The menu did not take the keys (it was not open yet): close whatever is open, again.
            run(["xdotool", "key", "Escape"], self.env)
            time.sleep(1)
        else:
            raise RuntimeError(f"no first frame of {window_name}")
        wait_for(lambda: find_window(self.env, window_name) is not None, 10)
        window = find_window(self.env, window_name)
        if window is None:
            raise RuntimeError(f"no window {window_name}")
        frames = self.program.first_frames(start)
        return max(t for _, t in frames) - start, window

    def menu(self):
        """Opens the tray menu and closes it without choosing."""
        run(["xdotool", "mousemove", str(self.icon[0]), str(self.icon[1]), "click", "1"], self.env)
        time.sleep(1)
        run(["xdotool", "key", "Escape"], self.env)

    def close(self, window, name):
        run([XWINDOW, "close", window], self.env)
        if not wait_for(lambda: find_window(self.env, name) is None, 10):
            raise RuntimeError(f"{name} did not close")
        # The screens let go at the next turn of the loop, the heap is trimmed at the one after.
        time.sleep(0.3)

    def preferences(self, panes):
        opened, window = self.pick(3, "^(General|Shortcuts|Automations|About)$", 2)
        if panes:
            g = geometry(self.env, window)
            # The toolbar's items, centred across its top: Shortcuts, Automations, About, then General.
            for x, title in ((-39, "Shortcuts"), (36, "Automations"), (110, "About"), (-106, "General")):
                run(["xdotool", "mousemove", str(g["X"] + g["WIDTH"] // 2 + x), str(g["Y"] + 30), "click", "1"],
                    self.env)
                if not wait_for(lambda: find_window(self.env, f"^{title}$") is not None, 10):
                    raise RuntimeError(f"the {title} pane did not show")
        self.close(window, "^(General|Shortcuts|Automations|About)$")
        return opened

    def support(self):
        opened, window = self.pick(4, "^Support$", 1)
        self.close(window, "^Support$")
        return opened


def onboarding_rows(binary, env):
    """orvane as a fresh install starts it: the first onboarding open (settled), then closed as a
    window manager closes it (its close button)."""
    program = Program([binary], env, onboarding=True)
    rows = []
    try:
        if not wait_for(lambda: program.first_frames(0.0), 20):
            raise RuntimeError("no first frame of the onboarding")
        time.sleep(SETTLE)
        rows.append(("the onboarding open", memory_over(program.pids(), 5), None))
        window = find_window(env, "^Onboarding$")
        if window is None:
            raise RuntimeError("no onboarding window")
        run([XWINDOW, "close", window], env)
        if not wait_for(lambda: find_window(env, "^Onboarding$") is None, 10):
            raise RuntimeError("the onboarding did not close")
        time.sleep(3)
        rows.append(("the onboarding closed", memory_over(program.pids(), 5), None))
        return rows
    finally:
        program.stop()


def screens_rows(binary, env):
    """The rows of orvane going through its screens; the first two are the idle baselines (before
    anything, and once the tray menu, through which every screen opens, was opened)."""
    program = Program([binary], env)
    rows = []
    try:
        time.sleep(SETTLE)
        driver = Driver(program, env)
        rows.append(("idle, before anything", memory_over(program.pids(), 5), None))

        def after(label, openings):
            time.sleep(3)
            rows.append((label, memory_over(program.pids(), 5), openings))

        driver.menu()
        after("idle, the tray menu opened and closed", None)
        first = driver.preferences(panes=True)
        after("Preferences opened, 4 panes, closed", [first])
        later = [driver.preferences(panes=False) for _ in range(CYCLES)]
        after(f"Preferences opened and closed {CYCLES} more times", later)
        first_support = driver.support()
        after("Support opened and closed", [first_support])
        later_support = [driver.support() for _ in range(CYCLES)]
        after(f"Support opened and closed {CYCLES} more times", later_support)
        return rows
    finally:
        program.stop()


# --- builds --------------------------------------------------------------------------------------

def build_bare_tray(work):
    out = os.path.join(work, "bare_tray")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.split()
    subprocess.run(["g++", "-std=c++17", "-O2", "-fPIC", os.path.join(HERE, "bare_tray", "bare_tray.cpp"), "-o", out]
                   + flags, check=True)
    return out


class Sink(http.server.BaseHTTPRequestHandler):
    """The analytics service for the analytics-on row: accepts every batch, assigns nothing."""
    requests = 0

    def do_POST(self):
        Sink.requests += 1
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        self.send_response(204)
        self.end_headers()

    def do_GET(self):
        Sink.requests += 1
        body = b"{}"
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def build_analytics(binary, port):
    """orvane built like `binary` but with a loopback analytics service; None when it cannot be."""
    release = os.path.dirname(os.path.dirname(os.path.abspath(binary)))
    folder = release + "-analytics"
    jobs = os.environ.get("ORVANE_BENCH_JOBS", "3")
    # The release preset's compiler, flags and ccache: only what the service's address reaches is
    # compiled anew.
    configure = ["cmake", "-S", SOURCE, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_CXX_COMPILER=g++", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache",
                 f"-DCMAKE_CXX_FLAGS=-fmacro-prefix-map={SOURCE}/=", "-DORVANE_BUILD_TESTS=OFF", "-DORVANE_BUILD_BENCH=OFF",
                 f"-DTALLYMERE_BASE_URL=http://127.0.0.1:{port}/", "-DTALLYMERE_SDK_IDENTIFIER=footprint"]
    # Unity batches as the release build has them, if it has.
    try:
        with open(os.path.join(release, "CMakeCache.txt")) as f:
            if any(line.strip() == "CMAKE_UNITY_BUILD:BOOL=ON" for line in f):
                configure.append("-DCMAKE_UNITY_BUILD=ON")
    except OSError:
        pass
    try:
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", folder, "--target", "orvane", "-j", jobs], check=True,
                       stdout=subprocess.DEVNULL)
    except (subprocess.CalledProcessError, OSError) as error:
        print(f"desktop_footprint: the analytics build failed ({error})", flush=True)
        return None
    return os.path.join(folder, "Orvane", "orvane")


# --- the run -------------------------------------------------------------------------------------

def print_idle(rows, bare):
    print(f"{'idle, ' + str(SETTLE) + ' s settled':44s} {'resident MB':>11s} {'proportional MB':>15s} {'threads':>7s}"
          f" {'CPU ticks/10 s':>14s} {'wake-ups/10 s':>13s}")
    for row in rows:
        if "error" in row:
            print(f"{row['name']:44s} {row['error']}")
            continue
        ratio = f"  ({row['rss'] / bare:.2f}x the bare tray)" if bare and row["name"].startswith("orvane") else ""
        print(f"{row['name']:44s} {row['rss']:11.1f} {row['pss']:15.1f} {row['threads']:7.0f} {row['ticks']:14.1f}"
              f" {row['switches']:13.1f}{ratio}", flush=True)


def print_goals(rows, screens):
    print()
    idle = next((r for r in rows if r["name"].startswith("orvane, boost off, analytics off") and "rss" in r), None)
    bare = rows[0].get("rss")
    if idle and bare:
        print(f"goal: idle resident <= 32 MB and <= 1.3x the bare tray: {idle['rss']:.1f} MB, "
              f"{idle['rss'] / bare:.2f}x -> {'met' if idle['rss'] <= 32 and idle['rss'] <= 1.3 * bare else 'NOT met'}")
        print(f"goal: <= 2 CPU ticks per 10 s idle: {idle['ticks']:.1f} -> {'met' if idle['ticks'] <= 2 else 'NOT met'}")
    menu = screens[1][1][0]
    closed = [rss - menu for _, (rss, _, _), openings in screens[2:]]
    print(f"goal: within 8 MB of idle after the last screen closed: {max(closed):+.1f} MB at most (idle once the tray "
          f"menu was used; {max(rss for _, (rss, _, _), _ in screens[2:]) - screens[0][1][0]:+.1f} MB against idle "
          f"before anything) -> {'met' if max(closed) <= 8 else 'NOT met'}")
    firsts = [openings[0] for _, _, openings in screens if openings and len(openings) == 1]
    print(f"goal: a first opening <= 0.6 s: {max(firsts):.2f} s at most -> {'met' if max(firsts) <= 0.6 else 'NOT met'}")


def main():
    args = sys.argv[1:]
    displays = range(180, 240)
    analytics = True
    while args and args[0].startswith("--"):
        if args[0] == "--displays" and len(args) >= 2:
            first, _, last = args[1].partition("-")
            displays = range(int(first), int(last or first) + 1)
            del args[:2]
        elif args[0] == "--no-analytics":
            analytics = False
            del args[:1]
        else:
            sys.exit(__doc__)
    binary = os.path.abspath(args.pop(0) if args and not args[0].isdigit() else "build/release/Orvane/orvane")
    duration = int(args[0]) if args else 60
    if not os.access(binary, os.X_OK):
        sys.exit(f"desktop_footprint: no program at {binary}")

    with tempfile.TemporaryDirectory() as work:
        bare_tray = build_bare_tray(work)
        sink = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Sink)
        threading.Thread(target=sink.serve_forever, daemon=True).start()
        with_analytics = build_analytics(binary, sink.server_address[1]) if analytics else None

        xvfb, display = start_xvfb(work, displays, "desktop_footprint")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QUICK_BACKEND", "QT_LOGGING_RULES")}
        env["DISPLAY"] = display
        helpers = [subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                     "--height", "24", "--tint", "0xdddddd", "--transparent", "false"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
                   subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        try:
            time.sleep(1)
            print(f"desktop footprint under Xvfb {display} with trayer and xcompmgr: idle {duration} s after "
                  f"{SETTLE} s; memory is the median of samples, summed over each program's processes", flush=True)
            rows = [idle_row("bare Qt 6 tray (icon, menu, 1 Hz timer)", [bare_tray], env, duration),
                    idle_row("orvane, boost off, analytics off", [binary], env, duration)]
            if with_analytics:
                rows.append(idle_row("orvane, boost off, analytics on", [with_analytics], env, duration,
                                     '{"analyticsProjectKey": "footprint-bench"}'))
            for other in ("copyq", "flameshot"):
                path = shutil.which(other)
                if path:
                    rows.append(idle_row(other, [path], env, duration))
                else:
                    rows.append({"name": other, "error": "not installed"})
            bare = rows[0].get("rss")
            print_idle(rows, bare)
            if with_analytics:
                print(f"(the analytics service got {Sink.requests} requests)", flush=True)

            print(flush=True)
            screens = screens_rows(binary, env)
            idle, menu = screens[0][1][0], screens[1][1][0]
            print(f"{'orvane, analytics off, through its screens':44s} {'resident MB':>11s} {'proportional MB':>15s}"
                  f" {'threads':>7s} {'vs idle':>8s} {'vs menu':>8s}  first frame s (first / median of later)")
            for label, (rss, pss, threads), openings in screens:
                opened = ""
                if openings and len(openings) == 1:
                    opened = f"{openings[0]:.2f}"
                elif openings:
                    opened = f"      {statistics.median(openings):.2f} (max {max(openings):.2f})"
                print(f"{label:44s} {rss:11.1f} {pss:15.1f} {threads:7.0f} {rss - idle:+8.1f} {rss - menu:+8.1f}"
                      f"  {opened}", flush=True)
            for label, (rss, pss, threads), _ in onboarding_rows(binary, env):
                print(f"{label:44s} {rss:11.1f} {pss:15.1f} {threads:7.0f} {rss - idle:+8.1f} {rss - menu:+8.1f}",
                      flush=True)
            print_goals(rows, screens)
        finally:
            for helper in helpers:
                helper.terminate()
                helper.wait()
            xvfb.terminate()
            xvfb.wait()
            sink.shutdown()


if __name__ == "__main__":
    main()
