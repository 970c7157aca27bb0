"""Reads a program's windows over the accessibility bus (AT-SPI), as a screen
reader does, and prints them as JSON; or presses a button in one of them.

    accessibility.py windows PID                 the top-level windows
    accessibility.py tree PID                    the windows and everything in them
    accessibility.py press PID WINDOW BUTTON     acts on the button named BUTTON in the window named WINDOW
    accessibility.py showing PID ROLE            whether a node of the role is showing in any window, outside the page
    accessibility.py texts PID WINDOW            the whole text of every node in the window named WINDOW that has one

A node is {"role", "name", "states", "extents": [x, y, width, height] in
window coordinates, "children"}. It runs under Debian's own interpreter, the
one python3-pyatspi installs into, and each run reads the bus afresh: a
long-lived client would see what its cache kept of windows long gone.
"""

import json
import sys

import pyatspi
from gi.repository import GLib

# Deep enough for any test page; a bound, so a page cannot make the walk endless.
MAX_DEPTH = 60
# A search for a role looks at this many children of each node: a list of
# thousands of rows would take minutes over the bus.
MAX_CHILDREN = 20


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def node(accessible, depth):
    try:
        extents = accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        box = [extents.x, extents.y, extents.width, extents.height]
    except NotImplementedError:
        box = None
    found = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "states": sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates()),
        "extents": box,
    }
    if depth is not None:
        found["children"] = [node(child, depth + 1) for child in accessible if child is not None] if depth < MAX_DEPTH else []
    return found


def find(accessible, role, name, depth=0):
    if accessible.getRole() == role and accessible.name == name:
        return accessible
    if depth < MAX_DEPTH:
        for child in accessible:
            found = find(child, role, name, depth + 1) if child is not None else None
            if found is not None:
                return found
    return None


def showing(accessible, role, depth=0):
    if accessible.getRoleName() == role and accessible.getState().contains(pyatspi.STATE_SHOWING):
        return True
    # The page's own nodes are the web process's, which may be busy.
    if depth >= MAX_DEPTH or accessible.getRoleName() == "document web":
        return False
    children = (accessible.getChildAtIndex(index) for index in range(min(accessible.childCount, MAX_CHILDREN)))
    return any(showing(child, role, depth + 1) for child in children if child is not None)


def texts(accessible, depth=0):
    try:
        text = accessible.queryText()
        found = [text.getText(0, text.characterCount)]
    except NotImplementedError:
        found = []
    if depth < MAX_DEPTH:
        for child in accessible:
            found += texts(child, depth + 1) if child is not None else []
    return found


def main(command, pid, *names):
    app = application(int(pid))
    windows = [window for window in app if window is not None] if app is not None else []
    if command == "windows":
        print(json.dumps([node(window, None) for window in windows]))
    elif command == "tree":
        print(json.dumps([node(window, 0) for window in windows]))
    elif command == "press":
        window_name, button_name = names
        for window in windows:
            if window.name == window_name:
                button = find(window, pyatspi.ROLE_PUSH_BUTTON, button_name)
                if button is not None:
                    print(json.dumps(button.queryAction().doAction(0)))
                    return
        sys.exit(f"no button {button_name!r} in a window {window_name!r}")
    elif command == "showing":
        (role,) = names
        print(json.dumps(any(showing(window, role) for window in windows)))
    elif command == "texts":
        (window_name,) = names
        print(json.dumps([found for window in windows if window.name == window_name for found in texts(window)]))
    else:
        sys.exit(f"unknown command {command!r}")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:])
    except GLib.GError as error:
        # The program went away or changed its windows while they were read.
        sys.exit(f"accessibility bus: {error.message}")
