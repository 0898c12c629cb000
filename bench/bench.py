#!/usr/bin/python3
"""Measures the program beside a minimal Qt window program of ours (kvr_calibration) under
one private X server and prints one table: the median and the worst of repeated runs, the
calibration's figures taken in the same run, our figures as ratios to them, and the aims.

Usage: bench/bench.py BUILD_DIR   (scripts/bench builds what it needs and runs it)

Start-up and wake-ups are taken from the real binary, the loads, the memory and the
ticker from build/bench/kvr_benchmarks on the same display with the generated media.
Start-up is compared with two calibration windows: an empty one, and one with a menu bar
and a label, which pays for text as every real program does; with Mnemosyne when a
`mnemosyne` command is on the machine (on a data folder of its own); and with itself on
review logs of generated lines against an empty log.
"""

import ctypes
import json
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402

CHOOSER = "Configurations"
MAIN = "Kalvenor 32 version 1.0"
CALIBRATION = "Calibration"
STARTUP_RUNS = 12
IDLE_SECONDS = 5
TICKER_SECONDS = 5
TIMEOUT = 20.0
MNEMOSYNE = shutil.which("mnemosyne")
STARTUP_TEXT = "start-up to the chooser mapped, ms, vs window with menu and label"
STARTUP_MNEMOSYNE = "start-up to the chooser mapped, ms, vs Mnemosyne's first window"
LOAD = "reaction load, N key to painted page, ms (200, 15-frame clips, RLE8)"
LOAD_24 = "reaction load, N key to painted page, ms (200, 15-frame clips, 24-bit)"
LOAD_AIM = "< 3 median, < 8 worst"
REVIEW_LOG_LINES = (100_000, 1_000_000)
REVIEW_LOG_AIM_MS = 100  # at the longest log
REVIEW_LOG = "start-up with a review log of {:,} lines, ms more than with an empty log"


class XEvent(ctypes.Structure):
    """The head that MapNotify, UnmapNotify and DestroyNotify share, padded to XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("pad", ctypes.c_long * 18)]


DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 17, 18, 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class MapWatcher:
    """Sees every top-level window the moment the server maps it. Without a window manager
    Qt's windows are children of the root, whose substructure events tell us; polling
    would add its own interval to every figure."""

    def __init__(self):
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window can be gone by the time its name is read; Xlib's default handler
        # would end this process for that.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda display, error: 0)
        x.XSetErrorHandler(self._ignore)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise driver.DriverError("cannot open the X display")
        x.XSelectInput(self.display, x.XDefaultRootWindow(self.display),
                       SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self.display, 0)
        self.name_atom = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _name(self, window):
        kind, size, count, after = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(),
                                    ctypes.c_ulong())
        data = ctypes.c_void_p()
        for atom in (self.name_atom, 39):  # 39: WM_NAME
            if self.x.XGetWindowProperty(self.display, window, atom, 0, 256, 0, 0,
                                         ctypes.byref(kind), ctypes.byref(size),
                                         ctypes.byref(count), ctypes.byref(after),
                                         ctypes.byref(data)) == 0 and data.value:
                name = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
                self.x.XFree(data)
                return name
        return None

    def _events(self):
        event = XEvent()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))
            yield event.type, event.window

    def drain(self):
        for _ in self._events():
            pass

    def wait(self, accept, what, process):
        """Waits for the first event `accept(type, window)` takes; its time and window."""
        deadline = time.monotonic() + TIMEOUT
        fd = self.x.XConnectionNumber(self.display)
        while True:
            for kind, window in self._events():
                if accept(kind, window):
                    return time.monotonic(), window
            if process.poll() is not None:
                raise driver.DriverError(f"the program ended with status "
                                         f"{process.returncode} before {what}")
            left = deadline - time.monotonic()
            if left <= 0:
                raise driver.DriverError(f"timed out waiting for {what}")
            select.select([fd], [], [], min(left, 0.5))

    def wait_mapped(self, name, process):
        return self.wait(lambda kind, window: kind == MAP_NOTIFY and self._name(window) == name,
                         f"window {name!r} to be mapped", process)

    def wait_gone(self, window, process):
        self.wait(lambda kind, w: kind in (UNMAP_NOTIFY, DESTROY_NOTIFY) and w == window,
                  "a window to close", process)


class Bench:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.media = os.path.join(self.build, "media")
        self.kvr = os.path.join(self.build, "kvr")
        self.calibration = os.path.join(self.build, "bench", "kvr_calibration")
        self.benchmarks = os.path.join(self.build, "bench", "kvr_benchmarks")
        self.stems = sorted(name[:-4] for name in os.listdir(os.path.join(self.media, "avi"))
                            if name.endswith(".avi"))
        self.folders = []
        self.display = driver.Display()
        # As a student's desktop runs it: on X, accessibility off.
        self.environment = {k: v for k, v in self.display.environment.items()
                            if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        self.environment["QT_QPA_PLATFORM"] = "xcb"
        self.watcher = MapWatcher()

    def close(self):
        self.watcher.close()
        self.display.close()
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)

    def folder(self):
        path = os.path.realpath(tempfile.mkdtemp(prefix="kvr-bench-"))
        self.folders.append(path)
        return path

    def home(self, settings="", configuration=None):
        """A fresh home whose settings point at the generated media: no first-run box."""
        home = self.folder()
        with open(os.path.join(home, "kalvenor.ini"), "wb") as f:
            f.write(f"kvr_path={home}\r\navi_path={self.media}/avi\r\n"
                    f"dib_path={self.media}/dib\r\n{settings}".encode())
        if configuration:
            with open(os.path.join(home, "USER.CFG"), "wb") as f:
                f.write(f":{configuration}\r\n{''.join(s + ';' for s in self.stems)}\r\n"
                        .encode())
        return home

    def start(self, command, cwd, environment=None):
        log = open(os.path.join(cwd, "program.log"), "ab")
        try:
            return subprocess.Popen(command, cwd=cwd, env=environment or self.environment,
                                    stdout=log, stderr=subprocess.STDOUT)
        finally:
            log.close()

    @staticmethod
    def stop(process):
        process.terminate()
        process.wait(TIMEOUT)

    def startup(self, command, cwd, name=None, environment=None):
        """Milliseconds from the process's start to its window `name` (or its first window)
        being mapped, and what it had done by then (see _work)."""
        self.watcher.drain()
        started = time.monotonic()
        process = self.start(command, cwd, environment)
        try:
            if name is None:
                mapped, _ = self.watcher.wait(lambda kind, window: kind == MAP_NOTIFY,
                                              "a window to be mapped", process)
            else:
                mapped, _ = self.watcher.wait_mapped(name, process)
            work = _work(process.pid)
        finally:
            self.stop(process)
        return 1000 * (mapped - started), work

    def startups(self):
        """Start-up times in milliseconds and the work done by then (the last run's), by
        program: "ours", "empty" and "text" (the calibration windows) and "mnemosyne" when it
        is installed."""
        programs = {"empty": ([self.calibration, "window"], CALIBRATION, None),
                    "text": ([self.calibration, "text"], CALIBRATION, None),
                    "ours": ([self.kvr], CHOOSER, None)}
        if MNEMOSYNE:
            programs["mnemosyne"] = self.mnemosyne()
        times = {name: [] for name in programs}
        work = {}
        # The first round warms the caches and is not counted; the programs take turns so
        # that a drift of the machine falls on all.
        for run in range(STARTUP_RUNS + 1):
            for name, (command, window, environment) in programs.items():
                folder = self.home() if name == "ours" else self.folder()
                took, work[name] = self.startup(command, folder, window, environment)
                if run:
                    times[name].append(took)
        return {name: Figure.of(values) for name, values in times.items()}, work

    def mnemosyne(self):
        """Mnemosyne's command, first window and environment: a data folder of its own, kept
        over the runs as a user's is (the first, uncounted run makes it), and folders of its
        own for what its web engine keeps, so that nothing of the user's is read or
        written."""
        private = self.folder()
        command = [MNEMOSYNE, "--datadir", os.path.join(private, "data")]
        environment = dict(self.environment, **{
            name: os.path.join(private, folder) for name, folder in
            (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "share"),
             ("XDG_CACHE_HOME", "cache"))})
        # Its web engine will not start as root with its sandbox on.
        if os.geteuid() == 0:
            environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return command, None, environment

    def review_log_startups(self):
        """Start-up times in milliseconds, run by run, with a review log of each of
        REVIEW_LOG_LINES generated lines and with an empty one (0 lines), and the work done by
        the chooser (the last run's), by lines. Each run has a fresh home with the log linked
        into it; the sizes take turns as the programs do in startups()."""
        logs = {}
        for lines in (0,) + REVIEW_LOG_LINES:
            logs[lines] = os.path.join(self.folder(), "kalv_review.log")
            _write_review_log(logs[lines], lines, self.stems)
        times = {lines: [] for lines in logs}
        work = {}
        for run in range(STARTUP_RUNS + 1):
            for lines, log in logs.items():
                home = self.home()
                os.link(log, os.path.join(home, "kalv_review.log"))
                took, work[lines] = self.startup([self.kvr], home, CHOOSER)
                if run:
                    times[lines].append(took)
        return times, work

    def idle(self):
        """The program on its page after loading a configuration with the ticker stopped,
        beside the empty calibration window: wake-ups a second and share of one core over
        one-second samples, and the resident memory at the end, for "ours" and
        "calibration"."""
        program = self.start([self.kvr], self.home("showDetails=0\r\n", "Bench"))
        calibration = self.start([self.calibration, "window"], self.folder())
        try:
            self.watcher.wait_mapped(CALIBRATION, calibration)
            _, chooser = self.watcher.wait_mapped(CHOOSER, program)
            driver.xdotool("windowfocus", "--sync", chooser)
            driver.xdotool("key", "Return")
            self.watcher.wait_gone(chooser, program)
            # The page with the input focus, as a student leaves it.
            main = driver.xdotool("search", "--onlyvisible", "--pid", program.pid,
                                  "--name", f"^{MAIN}$").split()[0]
            driver.xdotool("windowfocus", "--sync", main)
            time.sleep(1.0)
            samples = {process.pid: ([], []) for process in (program, calibration)}
            before = {pid: (_switches(pid), _cpu_seconds(pid)) for pid in samples}
            for _ in range(IDLE_SECONDS):
                time.sleep(1.0)
                for pid, (wakeups, shares) in samples.items():
                    now = (_switches(pid), _cpu_seconds(pid))
                    wakeups.append(now[0] - before[pid][0])
                    shares.append(100 * (now[1] - before[pid][1]))
                    before[pid] = now
            return {name: (Figure.of(samples[p.pid][0]), Figure.of(samples[p.pid][1]),
                           _resident_megabytes(p.pid))
                    for name, p in (("ours", program), ("calibration", calibration))}
        finally:
            self.stop(program)
            self.stop(calibration)

    def in_process(self, pattern):
        """The aggregates of the kvr_benchmarks runs matching `pattern`, by name."""
        environment = dict(self.environment, KVR_BENCH_MEDIA=self.media)
        result = subprocess.run([self.benchmarks, f"--benchmark_filter={pattern}",
                                 "--benchmark_format=json"], env=environment,
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise driver.DriverError(f"kvr_benchmarks failed: {result.stderr[-2000:]}")
        runs = {}
        for run in json.loads(result.stdout)["benchmarks"]:
            if run.get("error_occurred"):
                raise driver.DriverError(f"{run['name']}: {run.get('error_message')}")
            runs[run["run_name"], run.get("aggregate_name", "")] = run
        return runs

    def label(self):
        """The calibration label over one-second samples: share of one core, moves a
        second and microseconds of CPU a move."""
        result = subprocess.run([self.calibration, "label", str(TICKER_SECONDS)],
                                cwd=self.folder(), env=self.environment, capture_output=True,
                                text=True, timeout=TICKER_SECONDS + TIMEOUT)
        samples = [line.split()[1:] for line in result.stdout.splitlines()
                   if line.startswith("sample ")]
        if result.returncode != 0 or len(samples) != TICKER_SECONDS:
            raise driver.DriverError(f"kvr_calibration label: {result.stderr[-2000:]}")
        shares = [float(share) for share, _ in samples]
        moves = [float(count) for _, count in samples]
        costs = [1e4 * share / count for share, count in zip(shares, moves)]
        return Figure.of(shares), Figure.of(moves, fewer_is_worse=True), Figure.of(costs)


def _switches(pid):
    """Context switches of every thread of the process: each one a thread woken or put off."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:  # a thread that ended
            pass
    return total


def _cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Work:
    """What a process has done so far: milliseconds on a core (all its threads), the shared
    libraries and font files it has mapped, and its resident memory."""

    FONTS = (".ttf", ".otf", ".ttc", ".pfb", ".pcf.gz")

    def __init__(self, cpu_ms, libraries, fonts, resident_mb):
        self.cpu_ms, self.libraries, self.fonts = cpu_ms, libraries, fonts
        self.resident_mb = resident_mb

    def __str__(self):
        return (f"{self.cpu_ms:.1f} ms on a core, {self.libraries} libraries and "
                f"{self.fonts} font files mapped")


def _work(pid):
    cpu = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu += int(f.read().split()[0])
        except OSError:  # a thread that ended
            pass
    with open(f"/proc/{pid}/maps") as f:
        files = {fields[5] for fields in map(str.split, f) if len(fields) > 5}
    libraries = sum(1 for name in files if ".so" in name.rsplit("/", 1)[-1])
    fonts = sum(1 for name in files if name.endswith(Work.FONTS))
    return Work(cpu / 1e6, libraries, fonts, _resident_megabytes(pid))


def _write_review_log(path, lines, stems):
    """`lines` reviews of `stems` as the program writes them, in time order: one every
    minute or so from the start of 2020, mostly graded Good. The same every run."""
    choose = random.Random(20)
    grades = choose.choices(("Again", "Hard", "Good", "Easy"), (10, 15, 60, 15), k=lines)
    moment = 1577836800  # 2020-01-01T00:00:00Z
    with open(path, "w", newline="") as f:
        for grade in grades:
            moment += choose.randint(1, 120)
            f.write(f"{time.strftime('%Y-%m-%dT%H:%M:%SZ', time.gmtime(moment))} "
                    f"{choose.choice(stems)} {grade}\r\n")


def _resident_megabytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Figure:
    """The median and the worst of repeated runs; worst is the highest unless fewer is
    worse."""

    def __init__(self, median, worst):
        self.median, self.worst = median, worst

    @classmethod
    def of(cls, values, fewer_is_worse=False):
        return cls(statistics.median(values), min(values) if fewer_is_worse else max(values))

    @classmethod
    def aggregated(cls, runs, name, counter=None, fewer_is_worse=False):
        """From kvr_benchmarks' aggregates of the repetitions of `name`."""
        def value(statistic):
            run = runs[name, statistic]
            return run[counter] if counter else run["real_time"]
        return cls(value("median"), value("min" if fewer_is_worse else "max"))


def row(figure, ours, calibration=None, ratio=False, aim="", met=None):
    """The cells of one row; the ratio is of the medians."""
    cells = [figure, _number(ours.median), _number(ours.worst)]
    cells += [_number(calibration.median), _number(calibration.worst)] if calibration else ["-"] * 2
    cells.append(f"{ours.median / calibration.median:.2f}x"
                 if ratio and calibration and calibration.median else "-")
    return cells + [aim or "-", {None: "", True: "met", False: "MISSED"}[met]]


def _number(value):
    if value is None:
        return "-"
    if value == 0:
        return "0"
    return f"{value:.3g}" if abs(value) < 100 else f"{value:.0f}"


def table(rows):
    head = ["figure", "ours median", "ours worst", "calib. median", "calib. worst", "ratio",
            "aim", ""]
    lines = [head] + rows
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    text = []
    for line in lines:
        text.append("  ".join(c.ljust(w) if i in (0, 6, 7) else c.rjust(w)
                              for i, (c, w) in enumerate(zip(line, widths))).rstrip())
        if line is head:
            text.append("-" * len(text[0]))
    return "\n".join(text)


def main(build):
    bench = Bench(build)
    try:
        started = time.monotonic()
        startup, work = bench.startups()
        log_startup, log_work = bench.review_log_startups()
        idle = bench.idle()
        runs = bench.in_process("^BM_LoadReaction/(rle8_test_clips|uncompressed_24_bit_test_clips"
                                "|generated_media)"
                                "|^BM_TickerCoreShare/scrolling")
        memory = bench.in_process("^BM_ResidentMemory/")["BM_ResidentMemory/iterations:1", ""]
        label_share, label_moves, label_cost = bench.label()
        elapsed = time.monotonic() - started
    finally:
        bench.close()

    load_runs = {name: f"BM_LoadReaction/{clips}/iterations:1/repeats:200"
                 for name, clips in ((LOAD, "rle8_test_clips"),
                                     (LOAD_24, "uncompressed_24_bit_test_clips"))}
    load, load_24 = (Figure.aggregated(runs, load_runs[name]) for name in (LOAD, LOAD_24))
    generated = Figure.aggregated(runs,
                                  "BM_LoadReaction/generated_media/iterations:1/repeats:200")
    ticker = "BM_TickerCoreShare/scrolling/iterations:1/repeats:5"
    share = Figure.aggregated(runs, ticker, "core_share_percent")
    steps = Figure.aggregated(runs, ticker, "steps_per_second", fewer_is_worse=True)
    cost = Figure.aggregated(runs, ticker, "cpu_us_per_step")
    wakeups, idle_share, page_rss = idle["ours"]
    calibration_wakeups, calibration_idle_share, calibration_rss = idle["calibration"]
    window_rss = Figure(calibration_rss, None)
    rss = Figure(memory["rss_after_last_mb"], None)
    growth = Figure(memory["growth_mb"], None)
    first, last = int(memory["first_loads"]), int(memory["last_loads"])
    ours, text = startup["ours"], startup["text"]
    rows = [
        row(f"start-up to the chooser mapped, ms ({STARTUP_RUNS} runs), vs empty window", ours,
            startup["empty"], True),
        row(STARTUP_TEXT, ours, text, True, "<= 1.25x", ours.median <= 1.25 * text.median),
    ]
    if "mnemosyne" in startup:
        mnemosyne = startup["mnemosyne"]
        rows.append(row(STARTUP_MNEMOSYNE, ours, mnemosyne, True, "<= 0.083x (12x faster)",
                        12 * ours.median <= mnemosyne.median))
    rows += [
        row(LOAD, load, aim=LOAD_AIM, met=load.median < 3 and load.worst < 8),
        row(LOAD_24, load_24, aim=LOAD_AIM, met=load_24.median < 3 and load_24.worst < 8),
        row("reaction load, ms (200, the generated media)", generated),
        row(f"ticker scrolling, share of one core, % ({TICKER_SECONDS} s)", share, label_share,
            True),
        row("ticker scrolling, steps per second", steps, label_moves, True),
        row("ticker scrolling, CPU per step, us", cost, label_cost, True, "<= 1.5x",
            cost.median <= 1.5 * label_cost.median),
        row(f"ticker stopped, wake-ups per second ({IDLE_SECONDS} s)", wakeups,
            calibration_wakeups, aim="0", met=wakeups.worst == 0),
        row("ticker stopped, share of one core, %", idle_share, calibration_idle_share),
        row(f"resident memory after {last:,} loads (all 34 reactions), MB", rss, window_rss,
            True, "<= 38", rss.median <= 38),
        row(f"resident memory growth, {first} to {last:,} loads, MB", growth,
            aim="none (< 0.1)", met=growth.median < 0.1),
        row("resident memory, the program on its page, MB", Figure(page_rss, None), window_rss,
            True),
    ]
    # Each run's start-up with a log less the empty log's of the same round.
    for lines in REVIEW_LOG_LINES:
        extra = Figure.of([a - b for a, b in zip(log_startup[lines], log_startup[0])])
        aimed = lines == REVIEW_LOG_LINES[-1]
        rows.append(row(REVIEW_LOG.format(lines), extra,
                        aim=f"< {REVIEW_LOG_AIM_MS}" if aimed else "",
                        met=extra.median < REVIEW_LOG_AIM_MS if aimed else None))
    longest = REVIEW_LOG_LINES[-1]
    rows.append(row(f"resident memory at the chooser with a review log of {longest:,} lines, "
                    "MB more than with an empty log",
                    Figure(log_work[longest].resident_mb - log_work[0].resident_mb, None)))
    print(table(rows))
    print()
    for name, title in (("ours", "ours"), ("empty", "the empty window"),
                        ("text", "the window with menu and label"), ("mnemosyne", "Mnemosyne")):
        if name in work:
            print(f"By the time its window was mapped, {title}: {work[name]}.")
    if "mnemosyne" not in startup:
        print("Mnemosyne: no `mnemosyne` command on this machine, so it is not compared.")
    # Why an aim is missed, from what was measured in this run.

    def load_why(name, figure):
        cpu = Figure.aggregated(runs, load_runs[name], "cpu_time")
        return (f"the most a load spent on a core was {cpu.worst:.2f} ms (median "
                f"{cpu.median:.2f}) of the slowest's {figure.worst:.2f} ms: the rest it waited "
                f"for a core or for the X server; load average {os.getloadavg()[0]:.1f} on "
                f"{os.cpu_count()} cores")

    why = {
        STARTUP_TEXT: f"{ours.median - text.median:.1f} ms more than the window with menu "
                      f"and label; by its window ours had spent {work['ours'].cpu_ms:.1f} ms on "
                      f"a core against {work['text'].cpu_ms:.1f}, and mapped "
                      f"{work['ours'].fonts} font files against {work['text'].fonts}",
        STARTUP_MNEMOSYNE: f"ours is {startup['mnemosyne'].median / ours.median:.1f}x faster; "
                           f"by its window Mnemosyne had spent "
                           f"{work['mnemosyne'].cpu_ms:.1f} ms on a core against "
                           f"{work['ours'].cpu_ms:.1f} for ours"
        if "mnemosyne" in startup else "",
        LOAD: load_why(LOAD, load),
        LOAD_24: load_why(LOAD_24, load_24),
        REVIEW_LOG.format(longest): f"by the chooser ours had spent "
                                    f"{log_work[longest].cpu_ms:.1f} ms on a core against "
                                    f"{log_work[0].cpu_ms:.1f} with an empty log",
    }
    for cells in rows:
        if cells[-1] == "MISSED":
            print(f"MISSED: {cells[0]}: {why.get(cells[0], 'no measurement says why')}.")
    print(f"\nOne run of {elapsed:.0f} s on Xvfb (xcb). Worst: the slowest, highest or, for "
          "steps, fewest. Calibration: bench/Calibration.cpp, an empty QMainWindow (start-up, "
          "idle, memory), the window with a menu bar and a label (start-up) and a label moved "
          "by a 5 ms precise timer (ticker rows). Loads, memory after loads and the ticker are "
          "measured in kvr_benchmarks, the loads on 15-frame 600 x 300 run-length and 24-bit "
          "uncompressed clips and on the generated media; start-up and the stopped ticker on "
          "the program itself.")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
