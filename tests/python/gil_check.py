"""Whether a compiled function releases the GIL while it runs."""

import sys
import threading


def releases_the_gil(function, *args, **kwargs):
    """True when another thread runs Python code while the compiled function runs
    (called from a thread of its own)."""
    inside = threading.Event()
    seen = []

    def profile(frame, event, arg):
        if arg is function and event == "c_call":
            inside.set()
        elif arg is function and event in ("c_return", "c_exception"):
            inside.clear()

    def worker():
        sys.setprofile(profile)
        try:
            function(*args, **kwargs)
        finally:
            sys.setprofile(None)

    t = threading.Thread(target=worker)
    t.start()
    while t.is_alive():
        if inside.is_set():
            seen.append(True)
            break
    t.join()
    return bool(seen)
