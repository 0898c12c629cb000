"""Drives the real program under a private X server, as a student would.

One Display per test process: an Xvfb server, a session bus and the accessibility bus
that the bus starts on demand. Each Program runs the binary in its own home folder; its
windows are read over AT-SPI (names, texts, states, list items) and driven with xdotool
(keys and mouse clicks at the places AT-SPI reports). Every wait polls with a bound.
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import warnings
import zlib

DEFAULT_TIMEOUT = 10.0
POLL = 0.02

pyatspi = None  # imported by Display, once the session bus is known


class DriverError(AssertionError):
    """A wait ran out or a window lacked what a step needed."""


def wait_for(probe, what, timeout=DEFAULT_TIMEOUT, describe=None):
    """Polls `probe` until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except DriverError:
            raise
        except Exception:  # a window that closes while it is read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            detail = f"; {describe()}" if describe else ""
            raise DriverError(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(POLL)


def _become_subreaper():
    # The bus starts helpers that outlive it; as their subreaper we can reap them.
    PR_SET_CHILD_SUBREAPER = 36
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def _children():
    pids = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/children") as f:
                pids += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return pids


def _reap():
    """Reaps the children that have ended; true when none is left."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return True
        if pid == 0:
            return not _children()


def _stop(process, timeout=5.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """An X server of its own, a session bus, and the program's environment."""

    def __init__(self, width=1024, height=768):
        global pyatspi
        _become_subreaper()
        self.folder = tempfile.mkdtemp(prefix="kvr-e2e-x-")
        os.chmod(self.folder, 0o700)
        # -fbdir keeps the screen in a file that we read for screenshots. Without -noreset the
        # server resets when its last client leaves, and turns away whoever connects meanwhile.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset", "-fbdir", self.folder],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise DriverError("Xvfb did not start")
                number += chunk
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        # Under load a client can still be turned away just after the number is written.
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"],
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0,
                 "the X server to take clients")
        os.environ["XDG_RUNTIME_DIR"] = self.folder
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        # The bindings warn about their own use of deprecated calls; that is not ours.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        warnings.filterwarnings("ignore", category=ImportWarning)
        import pyatspi as module
        pyatspi = module
        self.environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                QT_QPA_PLATFORM="xcb")

    def close(self):
        _stop(self.bus)
        self.bus.stdout.close()
        _stop(self.xvfb)
        # The accessibility helpers end with their bus; wait for them, then end stragglers.
        try:
            wait_for(_reap, "the bus helpers to end", 3.0)
        except DriverError:
            for pid in _children():
                os.kill(pid, signal.SIGTERM)
            time.sleep(0.2)
            _reap()
        shutil.rmtree(self.folder, ignore_errors=True)

    def pixels(self, extents=None):
        """The screen, or the part given as (x, y, width, height): its rows of RGB bytes."""
        width, height, rgb = _read_xwd(os.path.join(self.folder, "Xvfb_screen0"))
        x, y, w, h = extents or (0, 0, width, height)
        x, y = max(x, 0), max(y, 0)
        w, h = min(w, width - x), min(h, height - y)
        return [rgb[(y + r) * width * 3 + x * 3:(y + r) * width * 3 + (x + w) * 3]
                for r in range(h)]

    def screenshot(self, path, extents=None):
        """Saves the screen, or the part given as (x, y, width, height), as a PNG file."""
        rows = self.pixels(extents)
        _write_png(path, len(rows[0]) // 3 if rows else 0, len(rows), rows)


def _read_xwd(path):
    """The screen file of Xvfb: an X window dump of 32-bit pixels; returns RGB bytes."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise DriverError(f"unexpected screen depth {bits_per_pixel}")
    start = header_size + 12 * ncolors
    rgb = bytearray(width * height * 3)
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + width * 4]
        out = row * width * 3
        if byte_order == 0:  # least significant byte first: B G R X
            rgb[out:out + width * 3:3] = line[2::4]
            rgb[out + 1:out + width * 3:3] = line[1::4]
            rgb[out + 2:out + width * 3:3] = line[0::4]
        else:
            rgb[out:out + width * 3:3] = line[1::4]
            rgb[out + 1:out + width * 3:3] = line[2::4]
            rgb[out + 2:out + width * 3:3] = line[3::4]
    return width, height, bytes(rgb)


def _write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


# Reading what a window shows.

def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_all(root, role=None, name=None):
    return [n for n in walk(root)
            if (role is None or n.getRoleName() == role) and (name is None or n.name == name)]


def find(root, role=None, name=None):
    found = find_all(root, role, name)
    if not found:
        raise DriverError(f"no {role or 'control'} {name!r} in {root.name!r}")
    return found[0]


def states(node):
    node.clearCache()
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def is_enabled(node):
    return "sensitive" in states(node)


def is_checked(node):
    return "checked" in states(node)


def is_selected(node):
    return "selected" in states(node)


def text(node):
    """What an edit box holds."""
    return node.queryText().getText(0, -1)


def items(list_node):
    """The texts of a list's rows, in the order shown."""
    return [n.name for n in find_all(list_node, "list item")]


def texts(root):
    """Every text a window shows in labels, for messages that say what was on screen."""
    return [n.name for n in walk(root) if n.getRoleName() == "label" and n.name]


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                            timeout=DEFAULT_TIMEOUT)
    if result.returncode != 0:
        raise DriverError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout


def holds(probe, what, seconds=0.3):
    """Checks that `probe` stays true for a while: for what must not happen."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            raise DriverError(f"{what} stopped holding")
        time.sleep(POLL)


def _posix_regex_literal(text):
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in text)


def send_keys(*keys):
    """Keys to whatever has the input focus now (an open menu holds it)."""
    xdotool("key", "--clearmodifiers", *keys)


class Window:
    """A top-level window of the program: its accessible tree and its X window."""

    def __init__(self, program, node):
        self.program = program
        self.node = node
        self.name = node.name

    def find(self, role=None, name=None):
        return find(self.node, role, name)

    def find_all(self, role=None, name=None):
        return find_all(self.node, role, name)

    def button(self, name):
        return self.find("push button", name)

    def texts(self):
        return texts(self.node)

    def is_open(self):
        return self.node in self.program.windows()

    def x_id(self):
        # Qt names every window after its title and marks it with the process id.
        found = wait_for(
            lambda: xdotool("search", "--all", "--onlyvisible", "--pid", self.program.pid,
                            "--name", f"^{_posix_regex_literal(self.name)}$").split(),
            f"the X window of {self.name!r}")
        return found[-1]

    def focus(self):
        """Gives the window the input focus (there is no window manager to do it)."""
        xdotool("windowfocus", "--sync", self.x_id())
        wait_for(lambda: "active" in states(self.node), f"{self.name!r} to become active")

    def key(self, *keys):
        self.focus()
        send_keys(*keys)

    def type(self, text):
        self.focus()
        xdotool("type", "--delay", 20, text)

    def choose(self, menu_key, item, key):
        """Opens a menu of the bar with Alt and `menu_key`, then picks `item` by its `key`."""
        self.key(f"alt+{menu_key}")
        node = self.find("menu item", item)
        wait_for(lambda: "showing" in states(node), f"the menu holding {item!r}")
        send_keys(key)

    def replace_text(self, edit, new_text):
        """Types `new_text` over the whole text of an edit box."""
        self.focus()
        self.click(edit)
        send_keys("ctrl+a")
        self.type(new_text)
        wait_for(lambda: text(edit) == new_text, f"the edit box to hold {new_text!r}",
                 describe=lambda: f"it holds {text(edit)!r}")

    def click(self, node, repeat=1):
        x, y = centre(node)
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", "--repeat", repeat, "--delay", 60, 1)

    def double_click(self, node):
        self.click(node, repeat=2)

    def wait_closed(self, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: not self.is_open(), f"{self.name!r} to close", timeout,
                 self.program.describe)


class Program:
    """The program binary started in a home folder of its own, with `environment` added to
    the display's."""

    def __init__(self, display, binary, home, environment=None):
        # What the program prints stays in its home folder, for a look after a failure.
        self.log = os.path.join(home, "program.log")
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen([binary], cwd=home,
                                            env=dict(display.environment, **(environment or {})),
                                            stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self._app = None

    def application(self):
        if self._app is None:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.pid:
                    self._app = app
        return self._app

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                if w is not None and "visible" in states(w)]

    def output(self):
        """The end of what the program printed, for the message of a failure."""
        with open(self.log, "rb") as log:
            return log.read()[-2000:].decode(errors="replace")

    def describe(self):
        if self.process.poll() is not None:
            return (f"the program has ended with status {self.process.returncode}; "
                    f"it printed: {self.output()!r}")
        shown = [f"{w.getRoleName()} {w.name!r} {texts(w)}" for w in self.windows()]
        return "windows shown: " + ("; ".join(shown) or "none")

    def window(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits until a window with this title is shown."""
        def probe():
            if self.process.poll() is not None:
                raise DriverError(f"the program ended with status {self.process.returncode} "
                                  f"before {name!r} was shown; it printed: {self.output()!r}")
            return next((w for w in self.windows() if w.name == name), None)
        return Window(self, wait_for(probe, f"window {name!r}", timeout, self.describe))

    def message_box(self, caption, text, timeout=DEFAULT_TIMEOUT):
        """Waits for a message box, checks its text and dismisses it with its OK button."""
        box = self.window(caption, timeout)
        shown = box.texts()
        if text not in shown:
            raise DriverError(f"box {caption!r} says {shown}, expected {text!r}")
        box.click(box.button("OK"))
        box.wait_closed()

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError(f"the program did not end within {timeout:g} s; "
                              f"{self.describe()}") from None

    def close(self):
        _stop(self.process)
