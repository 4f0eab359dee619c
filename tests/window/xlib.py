"""Direct Xlib queries for the window-test harness (ctypes over libX11).

Reading window names, process ids, map state and selection owners straight from
the X server is faster and less fragile than parsing xprop/xwininfo output, and
handles UTF-8 (Cyrillic) titles exactly. Each call opens its own short
connection, so nothing is cached between desktops.
"""

import ctypes
import ctypes.util
from contextlib import contextmanager

_lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", Window),
        ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
        ("window", Window), ("message_type", Atom), ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

_lib.XOpenDisplay.restype = ctypes.c_void_p
_lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_lib.XDefaultRootWindow.restype = Window
_lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_lib.XInternAtom.restype = Atom
_lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_lib.XGetSelectionOwner.restype = Window
_lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, Atom]
_lib.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_lib.XFree.argtypes = [ctypes.c_void_p]
_lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(_XWindowAttributes)]
_lib.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
_lib.XQueryTree.argtypes = [
    ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
    ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_lib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(_XEvent)]
_lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_lib.XSetErrorHandler.restype = ctypes.c_void_p


# A window may vanish between listing and querying it; Xlib's default handler
# would end the whole test process on the resulting BadWindow.
@_ERROR_HANDLER
def _ignore_errors(_display, _event):
    return 0


_lib.XSetErrorHandler(_ignore_errors)

IS_VIEWABLE = 2
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)


class Connection:
    """One open X connection; use through `connect(display)`."""

    def __init__(self, handle):
        self._dpy = handle
        self.root = _lib.XDefaultRootWindow(handle)

    def atom(self, name):
        return _lib.XInternAtom(self._dpy, name.encode(), 0)

    def property(self, window, name):
        """Raw bytes of a property and its item format (8/16/32), or (None, 0)."""
        actual_type = Atom()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        remaining = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _lib.XGetWindowProperty(
            self._dpy, window, self.atom(name), 0, 1 << 20, 0, 0,  # AnyPropertyType
            ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
            ctypes.byref(remaining), ctypes.byref(data))
        if status != 0 or not data.value:
            return None, 0
        try:
            fmt = actual_format.value
            if fmt == 32:  # Xlib hands 32-bit items back as C longs
                values = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[: count.value]
                return values, 32
            size = count.value * (fmt // 8)
            return ctypes.string_at(data.value, size), fmt
        finally:
            _lib.XFree(data)

    def cardinals(self, window, name):
        values, fmt = self.property(window, name)
        return list(values) if fmt == 32 else []

    def text(self, window, name):
        raw, fmt = self.property(window, name)
        return raw.decode("utf-8", "replace") if fmt == 8 else None

    def window_name(self, window):
        name = self.text(window, "_NET_WM_NAME")
        if name is None:
            raw, fmt = self.property(window, "WM_NAME")
            name = raw.decode("latin-1") if fmt == 8 else ""
        return name

    def window_pid(self, window):
        values = self.cardinals(window, "_NET_WM_PID")
        return int(values[0]) if values else None

    def window_class(self, window):
        raw, fmt = self.property(window, "WM_CLASS")
        if fmt != 8:
            return ()
        return tuple(part.decode("utf-8", "replace") for part in raw.split(b"\0") if part)

    def client_list(self):
        return [int(w) for w in self.cardinals(self.root, "_NET_CLIENT_LIST")]

    def attributes(self, window):
        attrs = _XWindowAttributes()
        if not _lib.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)):
            return None
        return attrs

    def is_viewable(self, window):
        attrs = self.attributes(window)
        return attrs is not None and attrs.map_state == IS_VIEWABLE

    def geometry(self, window):
        """(x, y, width, height) of the window's own area, x/y on the screen."""
        attrs = self.attributes(window)
        if attrs is None:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        _lib.XTranslateCoordinates(self._dpy, window, self.root, 0, 0,
                                   ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
        return (x.value, y.value, attrs.width, attrs.height)

    def children(self, window):
        root, parent = Window(), Window()
        kids = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _lib.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(kids), ctypes.byref(count)):
            return []
        try:
            return [int(kids[i]) for i in range(count.value)]
        finally:
            if kids:
                _lib.XFree(kids)

    def descendants(self, window):
        found = []
        for child in self.children(window):
            found.append(child)
            found.extend(self.descendants(child))
        return found

    def selection_owner(self, selection):
        return int(_lib.XGetSelectionOwner(self._dpy, self.atom(selection)))

    def request_close(self, window):
        """Ask the window manager to close a window, as a taskbar's close does."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = self.atom("_NET_CLOSE_WINDOW")
        event.xclient.format = 32
        event.xclient.data[0] = 0  # CurrentTime
        event.xclient.data[1] = 2  # source: pager
        _lib.XSendEvent(self._dpy, self.root, 0, _SUBSTRUCTURE_MASKS, ctypes.byref(event))
        _lib.XSync(self._dpy, 0)


@contextmanager
def connect(display):
    handle = _lib.XOpenDisplay(display.encode())
    if not handle:
        raise ConnectionError(f"cannot open X display {display}")
    try:
        yield Connection(handle)
    finally:
        _lib.XCloseDisplay(handle)
