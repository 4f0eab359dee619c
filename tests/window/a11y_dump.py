"""Prints the accessibility tree of one running application as JSON.

Run by the harness in a fresh /usr/bin/python3 process for every read: libatspi
caches its bus connection for the life of a process, so reading in-process would
tie a test to the first desktop it saw, and a hung application would hang the
test. Usage: a11y_dump.py (--pid PID | --name NAME) [--max-nodes N]

Output: {"found": bool, "apps": [names seen], "tree": node}; node = {role, name,
description, text, value, states, extents: [x, y, w, h] on screen, children}.
"""

import argparse
import json
import sys

import pyatspi

STATE_NAMES = {
    value: name[len("STATE_"):].lower()
    for value, name in pyatspi.StateType._enum_lookup.items()
}


def read_node(acc, budget):
    budget[0] -= 1
    node = {
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "text": None,
        "value": None,
        "states": sorted(STATE_NAMES.get(int(s), str(s)) for s in acc.getState().getStates()),
        "extents": None,
        "children": [],
    }
    try:
        text = acc.queryText()
        node["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        node["value"] = acc.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    for index in range(acc.childCount):
        if budget[0] <= 0:
            break
        child = acc.getChildAtIndex(index)
        if child is not None:
            node["children"].append(read_node(child, budget))
    return node


def main():
    parser = argparse.ArgumentParser()
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--pid", type=int)
    group.add_argument("--name")
    parser.add_argument("--max-nodes", type=int, default=5000)
    args = parser.parse_args()

    desktop = pyatspi.Registry.getDesktop(0)
    seen = []
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None:
            continue
        try:
            name, pid = app.name, app.get_process_id()
        except Exception:  # an application that left while we were listing
            continue
        seen.append(name)
        if (args.pid is not None and pid == args.pid) or (args.name is not None and name == args.name):
            tree = read_node(app, [args.max_nodes])
            json.dump({"found": True, "apps": seen, "tree": tree}, sys.stdout, ensure_ascii=False)
            return 0
    json.dump({"found": False, "apps": seen, "tree": None}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
