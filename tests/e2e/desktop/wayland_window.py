#!/usr/bin/env python3
"""The player's window on a headless Wayland desktop (sway on wlroots' headless backend, a green
background), started as a user starts it: by default through XWayland, and as a native Wayland
client when QT_QPA_PLATFORM=wayland (also on an output scaled by 2) or when its X server is gone.
From a screenshot of the desktop (grim) it checks that the key colour shows nowhere, that every
pixel the skin keys out shows the background, that plain skin pixels are the skin (painted for
the output's scale) at alpha 229 over it, and that the window is where the desktop put it (sway
centres a fixed-size window, and ignores the place an X client asks for).

Usage: wayland_window.py PLAYER SKIN.bmp ARTIFACT_DIR   (SKIN@2x.bmp beside SKIN.bmp)
Exits 77 (skipped) when a tool is missing, unless TALVORANEST_REQUIRE_ALL is set. sway refuses
to run as root: as root, the desktop and the player run as nobody.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from pictures import read_bmp, read_ppm, write_png

SKIPPED = 77
APP_ID = "org.talvoranest.Talvoranest"
BACKGROUND = (0x2E, 0xB8, 0x4A)
KEY = (0xFF, 0x00, 0xFF)
SCREEN = (1024, 768)
WINDOW = (543, 193)
PLAIN_SKIN = [(537, 100), (470, 170), (300, 12)]  # no control lies on these
CAPTION = (16, 10, 276, 24)  # left, top, right, bottom: lettering in the skin, no control on it
# Name, settings the player starts with, the shell its window must use, the scale of the output
# it starts on, and whether it is then moved to a second output, scaled by 2.
CASES = [
    ("default", "", "xwayland", 1, False),
    ("wayland", "QT_QPA_PLATFORM=wayland", "xdg_shell", 1, False),
    ("wayland-scale2", "QT_QPA_PLATFORM=wayland", "xdg_shell", 2, False),
    # Moved to a screen of another scale, the window takes the artwork painted for it.
    ("wayland-moved", "QT_QPA_PLATFORM=wayland", "xdg_shell", 1, True),
    # An X server that is gone must not keep the player from starting.
    ("x-gone", "DISPLAY=:9876", "xdg_shell", 1, False),
]
FIRST, SECOND = "HEADLESS-1", "HEADLESS-2"  # the second lies right of the first
CONFIG = """output * resolution {w}x{h} bg #{bg} solid_color
xwayland enable
default_border none
default_floating_border none
""".format(w=SCREEN[0], h=SCREEN[1], bg="%02x%02x%02x" % BACKGROUND)


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    return condition()


def blend(skin, background):
    return tuple((s * 229 + b * 26) // 255 for s, b in zip(skin, background))


class Desktop:
    """A headless sway session in its own folder, as an unprivileged user."""

    def __init__(self, folder):
        self.folder = folder
        self.runtime = os.path.join(folder, "run")
        os.mkdir(self.runtime, 0o700)
        with open(os.path.join(folder, "config"), "w") as config:
            config.write(CONFIG)
        self.user = []
        if os.geteuid() == 0:
            self.user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
            for root, dirs, files in os.walk(folder):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, 65534, 65534)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": folder,
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
        }
        self.log = open(os.path.join(folder, "sway.log"), "wb")
        self.sway = subprocess.Popen(
            self.user + ["sway", "-c", os.path.join(folder, "config")], env=self.env,
            stdout=self.log, stderr=subprocess.STDOUT)
        sockets = wait_for(lambda: self._sockets(), 15)
        if not sockets:
            raise RuntimeError("sway did not start: " + self.read_log())
        self.env["WAYLAND_DISPLAY"], self.env["SWAYSOCK"] = sockets
        self.run("swaymsg", "create_output")
        self.run("swaymsg", "output %s mode %dx%d scale 2 position %d 0" %
                 (SECOND, SCREEN[0] * 2, SCREEN[1] * 2, SCREEN[0]))

    def _sockets(self):
        names = os.listdir(self.runtime)
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        if wayland and ipc:
            return wayland[0], os.path.join(self.runtime, ipc[0])
        return None

    def read_log(self):
        with open(os.path.join(self.folder, "sway.log"), errors="replace") as log:
            return log.read()[-3000:]

    def run(self, *command):
        return subprocess.run(self.user + list(command), env=self.env, capture_output=True,
                              timeout=30, check=True).stdout

    def views(self):
        tree = json.loads(self.run("swaymsg", "-r", "-t", "get_tree"))
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid"):
                    found.append(child)
                walk(child)

        walk(tree)
        return found

    def scale(self, scale):
        """The first output at the scale, with the same size in 1x pixels."""
        self.run("swaymsg", "output %s mode %dx%d scale %d position 0 0" %
                 (FIRST, SCREEN[0] * scale, SCREEN[1] * scale, scale))

    def screenshot(self, name, output):
        path = os.path.join(self.folder, name)
        self.run("grim", "-o", output, "-t", "ppm", path)
        return read_ppm(path)

    def stop(self):
        self.sway.send_signal(signal.SIGTERM)
        try:
            self.sway.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.sway.kill()
            self.sway.wait(timeout=10)
        self.log.close()


def check_window(desktop, player, case, skin, artifacts):
    """Starts the player as the case says, checks its window and stops it; returns the problems
    found."""
    name, settings, shell, scale, moved = case
    desktop.scale(scale)
    command = "env SDL_AUDIODRIVER=dummy {} {} >{}/player-{}.log 2>&1".format(
        settings, player, desktop.folder, name)
    desktop.run("swaymsg", "exec", command)
    views = wait_for(desktop.views, 20)
    if not views:
        return ["%s: no window appeared" % name]
    view = views[0]
    problems = []
    try:
        if view.get("shell") != shell:
            problems.append("%s: runs as %s, not %s" % (name, view.get("shell"), shell))
        elif shell == "xdg_shell" and view.get("app_id") != APP_ID:
            problems.append("%s: app id %s" % (name, view.get("app_id")))
        rect = view["rect"]
        place = (rect["x"], rect["y"])
        centred = ((SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2)
        if (rect["width"], rect["height"]) != WINDOW or abs(place[0] - centred[0]) > 1 or \
                abs(place[1] - centred[1]) > 1:
            problems.append("%s: the window is at %s, not centred" % (name, rect))
        # The first frames may still be on their way.
        time.sleep(1.0)
        output = FIRST
        if moved:
            desktop.run("swaymsg", "[pid=%d] move container to output %s" % (view["pid"], SECOND))
            time.sleep(1.0)
            rect = [v for v in desktop.views() if v["pid"] == view["pid"]][0]["rect"]
            place = (rect["x"] - SCREEN[0], rect["y"])
            output, scale = SECOND, 2
        width, height, pixels = desktop.screenshot("%s.ppm" % name, output)
        write_png(os.path.join(artifacts, "wayland-%s.png" % name), width, height, pixels)
        problems += check_picture(name, width, pixels, place, scale, skin)
    finally:
        try:
            os.kill(view["pid"], signal.SIGTERM)
        except ProcessLookupError:
            pass
        wait_for(lambda: not desktop.views(), 10)
    return problems


def check_picture(name, width, pixels, place, scale, skin):
    """Window coordinates are in 1x pixels; the screenshot and the skin are in device pixels."""
    problems = []

    def at(x, y):
        i = ((place[1] * scale + y) * width + place[0] * scale + x) * 3
        return tuple(pixels[i:i + 3])

    if tuple(pixels[0:3]) != BACKGROUND:
        problems.append("%s: the background is %s" % (name, tuple(pixels[0:3])))
    if bytes(KEY) in [pixels[i:i + 3] for i in range(0, len(pixels), 3)]:
        problems.append("%s: the key colour shows" % name)
    skin = skin[scale]
    cut = [(x, y) for y in range(WINDOW[1] * scale) for x in range(WINDOW[0] * scale)
           if skin(x, y) == KEY and at(x, y) != BACKGROUND]
    if cut:
        problems.append("%s: %d pixels outside the outline are not cut away, the first at %s" %
                        (name, len(cut), cut[0]))
    for x, y in PLAIN_SKIN:
        x, y = x * scale, y * scale
        shown = at(x, y)
        expected = blend(skin(x, y), BACKGROUND)
        if any(abs(s - e) > 2 for s, e in zip(shown, expected)):
            problems.append("%s: (%d,%d) shows %s, the skin at alpha 229 is %s" %
                            (name, x, y, shown, expected))
        else:
            print("%s: skin (%d,%d) %s over %s shows %s (expected %s)" %
                  (name, x, y, skin(x, y), BACKGROUND, shown, expected))
    # The caption painted into the skin, pixel for pixel: the 1x picture scaled up would differ.
    left, top, right, bottom = (c * scale for c in CAPTION)
    soft = [(x, y) for y in range(top, bottom) for x in range(left, right)
            if any(abs(s - e) > 2 for s, e in zip(at(x, y), blend(skin(x, y), BACKGROUND)))]
    if soft:
        x, y = soft[0]
        problems.append("%s: %d caption pixels are not the skin's, the first at (%d,%d): %s, "
                        "not %s" % (name, len(soft), x, y, at(x, y),
                                    blend(skin(x, y), BACKGROUND)))
    return problems


def main(player, skin_path, artifacts):
    missing = [tool for tool in ("sway", "grim", "Xwayland", "swaybg") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 1 if os.environ.get("TALVORANEST_REQUIRE_ALL", "") not in ("", "0") else SKIPPED
    if not os.access(player, os.X_OK):
        print("skipped: the player is not built")
        return 1 if os.environ.get("TALVORANEST_REQUIRE_ALL", "") not in ("", "0") else SKIPPED
    skin = {1: read_bmp(skin_path), 2: read_bmp(skin_path.replace(".bmp", "@2x.bmp"))}
    os.makedirs(artifacts, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="talvoranest-wayland-")
    problems = []
    try:
        # The build folder may be closed to the unprivileged user; the player is one file.
        copy = os.path.join(folder, "talvoranest")
        shutil.copy(player, copy)
        desktop = Desktop(folder)
        try:
            for case in CASES:
                problems += check_window(desktop, copy, case, skin, artifacts)
        finally:
            desktop.stop()
        if problems:
            print(desktop.read_log())
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
