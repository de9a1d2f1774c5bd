#!/usr/bin/python3
"""bench-program.py PROGRAM PICTURE [CAPTURES]

Measures the program at rest and at work, as a user runs it, on the X display $DISPLAY
(scripts/bench-peers.sh runs it on a 3840x2160 Xvfb with a window manager), dressed as a busy
desktop (scripts/busy-desktop.sh PICTURE):
  1. resident memory idle in the tray (trayer as the notification area), the frame hidden;
  2. desktop captures started by the hotkey (Ctrl+F12) from the tray: the time from the key
     to the frame back on the screen with the new image window (the frame's window mapped
     again), of which the first 1000 ms are the program's wait before it grabs;
  3. CAPTURES (default 300) desktop captures by the hotkey, each image window closed again
     at once, with tray residence off: resident memory before and after (and on the way).
Resident memory is VmRSS of /proc/PID/status, taken after the program has been idle for 3 s.
Prints the figures; exits 1 when the program does not react as expected."""
import ctypes
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

program, picture = sys.argv[1], sys.argv[2]
captures = int(sys.argv[3]) if len(sys.argv) > 3 else 300
here = os.path.dirname(os.path.abspath(__file__))

# --- a connection of our own that sees top-level windows being mapped ------------------
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int), ("pad", ctypes.c_long * 20)]


dpy = xlib.XOpenDisplay(None)
if not dpy:
    sys.exit("bench-program: no X display")
xlib.XSelectInput(dpy, xlib.XDefaultRootWindow(dpy), SUBSTRUCTURE_NOTIFY_MASK)
xlib.XFlush(dpy)
fd = xlib.XConnectionNumber(dpy)


def drain():
    event = XMapEvent()
    while xlib.XPending(dpy):
        xlib.XNextEvent(dpy, ctypes.byref(event))


def wait_mapped(timeout):
    """The time at which the next managed top-level window is mapped; None on timeout."""
    event = XMapEvent()
    deadline = time.monotonic() + timeout
    while True:
        while xlib.XPending(dpy):
            xlib.XNextEvent(dpy, ctypes.byref(event))
            if event.type == MAP_NOTIFY and not event.override_redirect:
                return time.monotonic()
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            if not xlib.XPending(dpy):
                return None


# --- the program ----------------------------------------------------------------------
def run(*words):
    return subprocess.run(words, check=True, capture_output=True, text=True).stdout.strip()


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS")


def frame_id():
    return run("xdotool", "search", "--onlyvisible", "--name", "^Quorvane Lite").split()[0]


def keys(*names):
    run("xdotool", "windowactivate", "--sync", frame_id())
    for name in names:
        run("xdotool", "key", "--clearmodifiers", name)


def close_image_window():
    """Clicks the toolbar's 現在のウィンドウを閉じる and answers a save question いいえ."""
    frame = frame_id()
    run("xdotool", "windowactivate", "--sync", frame)
    drain()
    run("xdotool", "mousemove", "--window", frame, "576", "33", "click", "1")
    if wait_mapped(2) is not None:  # the question (a capture counts as unsaved)
        time.sleep(0.2)
        run("xdotool", "key", "n")
    time.sleep(0.2)


def start(config):
    os.makedirs(f"{config}/quorvmini", exist_ok=True)
    with open(f"{config}/quorvmini/quorvmini.ini", "w") as ini:
        ini.write("[Option]\nHotADesktop=1\n")
    env = dict(os.environ, XDG_CONFIG_HOME=config)
    drain()
    p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if wait_mapped(30) is None:
        sys.exit("bench-program: the frame did not appear")
    time.sleep(1)
    return p


def settle_mb(pid):
    time.sleep(3)
    return resident_mb(pid)


def capture():
    """Presses the desktop hotkey; milliseconds until the frame is mapped again."""
    drain()
    pressed = time.monotonic()
    run("xdotool", "key", "ctrl+F12")
    mapped = wait_mapped(10)
    return None if mapped is None else (mapped - pressed) * 1000


subprocess.run(["bash", f"{here}/busy-desktop.sh", picture], check=True)
tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                         "--SetDockType", "true", "--SetPartialStrut", "true"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
config = tempfile.mkdtemp()
try:
    # 1. and 2.: in the tray.
    p = start(config)
    started = settle_mb(p.pid)
    keys("alt+o", "t")  # タスクトレイ常駐
    run("wmctrl", "-i", "-c", frame_id())  # the frame hides
    idle = settle_mb(p.pid)
    latencies = []
    for _ in range(7):
        latency = capture()
        if latency is None:
            continue
        latencies.append(latency)
        time.sleep(0.5)
        run("wmctrl", "-i", "-c", frame_id())
        time.sleep(0.5)
    p.terminate()
    p.wait()

    # 3.: many captures, each closed again.
    p = start(config)
    before = settle_mb(p.pid)
    on_the_way = []
    missed = 0
    for i in range(1, captures + 1):
        if capture() is None:
            # Not seen in time (a question still up, a key lost): counted, and the run goes on.
            missed += 1
            run("xdotool", "key", "n")
            continue
        close_image_window()
        if i % 50 == 0:
            on_the_way.append(f"{i}: {resident_mb(p.pid):.1f}")
    after = settle_mb(p.pid)
    p.terminate()
    p.wait()
finally:
    tray.terminate()
    tray.wait()

size = run("xdpyinfo").split("dimensions:")[1].split()[0]
print(f"\nThe program on a {size} busy desktop (resident memory: VmRSS, MB)")
print(f"started, frame shown:          {started:8.1f}")
print(f"idle in the tray:              {idle:8.1f}   (goal <= 40)")
print(f"hotkey to image window shown:  median {statistics.median(latencies):.0f} ms of "
      f"{len(latencies)} seen of 7 ({', '.join(f'{t:.0f}' for t in latencies)}); "
      f"beyond the 1000 ms wait: {statistics.median(latencies) - 1000:.0f} ms   (goal <= 100)")
print(f"before {captures} captures:   {before:8.1f}")
print(f"after them, each closed:       {after:8.1f}   (+{after - before:.1f}; goal <= +10)")
print(f"on the way:                    {'; '.join(on_the_way)}")
print(f"captures not seen in time:     {missed} of {captures}")
