"""Times the map of a program's top-level window on a bare X server (ctypes over libX11).

With no window manager a top-level window is a child of the root window and the server
reports its map to anyone who listens to the root's substructure, so the watcher needs no
polling: it listens before the program starts and notes the monotonic time at which the
MapNotify of a window carrying the program's _NET_WM_PID arrives.
"""

import ctypes
import select
import time
import xlib

_lib = xlib._lib  # the harness's libX11, with its forgiving error handler installed
_lib.XSelectInput.argtypes = [ctypes.c_void_p, xlib.Window, ctypes.c_long]
_lib.XPending.argtypes = [ctypes.c_void_p]
_lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(xlib._XEvent)]
_lib.XConnectionNumber.argtypes = [ctypes.c_void_p]

_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_MAP_NOTIFY = 19
_WAIT_STEP_SECONDS = 0.05


class _XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("event", xlib.Window), ("window", xlib.Window), ("override_redirect", ctypes.c_int),
    ]


class MapWatcher:
    """Listens to the root window of a display; use as a context manager around a start."""

    def __init__(self, display):
        self._display = display
        self._context = None
        self._x = None

    def __enter__(self):
        self._context = xlib.connect(self._display)
        self._x = self._context.__enter__()
        _lib.XSelectInput(self._x._dpy, self._x.root, _SUBSTRUCTURE_NOTIFY_MASK)
        _lib.XSync(self._x._dpy, 0)  # listening before the program can map anything
        return self

    def __exit__(self, *exc):
        return self._context.__exit__(*exc)

    def wait_mapped(self, process, timeout):
        """Monotonic time of the map of the process's first top-level window."""
        dpy = self._x._dpy
        fd = _lib.XConnectionNumber(dpy)
        deadline = time.monotonic() + timeout
        event = xlib._XEvent()
        while True:
            while _lib.XPending(dpy):
                _lib.XNextEvent(dpy, ctypes.byref(event))
                arrived = time.monotonic()
                mapped = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_XMapEvent)).contents
                if (mapped.type == _MAP_NOTIFY and not mapped.override_redirect
                        and self._x.window_pid(mapped.window) == process.pid):
                    return arrived
            if process.poll() is not None:
                raise RuntimeError(f"the program exited with {process.returncode} before "
                                   "showing a window")
            if time.monotonic() > deadline:
                raise TimeoutError("no window mapped in time")
            select.select([fd], [], [], _WAIT_STEP_SECONDS)
