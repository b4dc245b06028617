"""The running program's accessibility tree, read as a screen reader reads it.

Started by run_accessibility_test.sh with the program's process id. The
program shows 3 November 2026 (文化の日) with notes of kinds 0 and 2 on that
day and of kind 1 on the 4th, and the selected day's moon in the status bar.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 90.0  # a loaded machine starts the program slowly
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(produce, what, timeout=TIMEOUT):
    """Polls produce() until it gives a true value; fails the test on timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = produce()
            if value:
                return value
        except Exception as error:  # the tree is still being built
            last_error = error
        time.sleep(0.1)
    print("FAIL waiting for " + what + (": %r" % last_error if last_error else ""), flush=True)
    sys.exit(1)


def fresh(node):
    """libatspi keeps what it read; no event loop runs here to update it."""
    node.clear_cache()
    return node


def children(node):
    fresh(node)
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def has_state(node, state):
    return fresh(node).getState().contains(state)


def listen(event_types, act, done):
    """Runs the event loop, with act() once it listens, until done(events)
    holds or the time is up; returns the events as (type, detail1, name)."""
    events = []

    def record(event):
        try:
            events.append((event.type, event.detail1, event.source.name))
        except Exception:  # the source went away meanwhile
            pass

    for event_type in event_types:
        pyatspi.Registry.registerEventListener(record, event_type)
    deadline = time.monotonic() + TIMEOUT

    def poll():
        if done(events) or time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(100, lambda: act() and False)
    GLib.timeout_add(100, poll)
    pyatspi.Registry.start()
    for event_type in event_types:
        pyatspi.Registry.deregisterEventListener(record, event_type)
    return events


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda n: n.getRole() == role and (name is None or n.name == name))


def find_all(root, role):
    return pyatspi.findAllDescendants(root, lambda n: n.getRole() == role)


def application(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        print("FAIL the program ended before it showed its window", flush=True)
        sys.exit(1)
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main():
    pid = int(sys.argv[1])
    app = wait_for(lambda: application(pid), "the program on the accessibility bus")
    grid = wait_for(lambda: find(fresh(app), pyatspi.ROLE_TABLE, "2026年11月"),
                    "the month grid as a table")
    wait_for(lambda: fresh(grid).childCount == 42, "42 cells")
    cells = children(grid)
    check(all(c.getRole() == pyatspi.ROLE_TABLE_CELL for c in cells), "every cell is a table cell")
    table = grid.queryTable()
    check((table.nRows, table.nColumns) == (6, 7), "6 rows of 7 days")
    check(find(app, pyatspi.ROLE_HEADING, "2026年11月") is not None, "the heading 2026年11月")

    for name in ["前の年", "前の月", "今日", "次の月", "次の年", "前の週", "次の週", "ヘルプ"]:
        check(find(app, pyatspi.ROLE_PUSH_BUTTON, name) is not None, "button " + name)

    # The status bar's moon of the selected day, at 21:00 as the calendar's.
    pane = wait_for(lambda: pyatspi.findDescendant(
        fresh(app), lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("21:00  月齢")),
        "the status bar's moon pane")

    def moon():
        return fresh(pane).name[len("21:00  "):]

    moon_pattern = r"月齢 \d+\.\d\d \(\d+\.\d\d%[↑↓]\)"
    check(re.fullmatch(moon_pattern, moon()) is not None, "the pane reads " + moon())

    selected = [c for c in cells if has_state(c, pyatspi.STATE_SELECTED)]
    check(len(selected) == 1, "one selected day")
    expected = "2026年11月3日 火曜日 文化の日 " + moon() + " 予定1 記念日"
    check(selected and selected[0].name == expected,
          "the selected day reads '%s' (%s)" % (expected, selected[0].name if selected else "-"))
    names = [fresh(c).name for c in cells]
    check(names[0].startswith("2026年11月1日 日曜日 月齢 "), "cell 0 is Sunday the 1st: " + names[0])
    check(re.fullmatch("2026年11月4日 水曜日 " + moon_pattern + " 予定2", names[3]) is not None,
          "the 4th: " + names[3])
    check(re.fullmatch("2026年11月23日 月曜日 勤労感謝の日 " + moon_pattern, names[22]) is not None,
          "the 23rd: " + names[22])
    check(names[41] == "", "a cell without a day has no name")

    days = find(app, pyatspi.ROLE_LIST, "週の日付")
    check(days is not None and [fresh(c).name for c in children(days)][2] == "11月3日 火曜日 文化の日",
          "the day buttons")
    editors = [fresh(e).name for e in find_all(app, pyatspi.ROLE_TEXT)]
    check("11月3日(火) 予定1" in editors and "11月7日(土) 予定1" in editors,
          "the week editors are named: %s" % [e for e in editors if "予定" in e])

    # The grid takes the focus as a screen reader asks for it; its day is
    # the focused cell.
    check(grid.queryComponent().grabFocus(), "the grid takes the focus")
    wait_for(lambda: has_state(grid, pyatspi.STATE_FOCUSED), "the focused grid")
    focused = wait_for(lambda: [c for c in children(grid) if has_state(c, pyatspi.STATE_FOCUSED)],
                       "a focused cell")
    check(fresh(focused[0]).name == expected, "the focused cell is the 3rd")

    # Right, as the keyboard gives it to the window that has the focus.
    window = wait_for(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
        capture_output=True, text=True).stdout.split(), "the program's window")[0]
    # --sync waits for the window manager; a loaded machine may take long.
    for command in ("windowactivate", "windowfocus"):
        try:
            subprocess.run(["xdotool", command, "--sync", window], check=False, timeout=20)
        except subprocess.TimeoutExpired:
            pass
    wait_for(lambda: has_state(grid, pyatspi.STATE_FOCUSED), "the grid keeping the focus")

    # A screen reader speaks the day that the focus event names.
    def fourth_focused(events):
        return any(t == "object:state-changed:focused" and d == 1 and n.startswith("2026年11月4日 ")
                   for t, d, n in events)

    events = listen(["object:state-changed:focused"],
                    lambda: subprocess.run(["xdotool", "key", "Right"], check=True), fourth_focused)
    check(fourth_focused(events), "Right sent a focus event for the 4th: %s" % events)

    def next_day_focused():
        now = [c for c in children(grid) if has_state(c, pyatspi.STATE_FOCUSED)]
        return now if now and fresh(now[0]).name.startswith("2026年11月4日 ") else None

    focused = wait_for(next_day_focused, "the focus on the 4th after Right")
    check(fresh(focused[0]).name == "2026年11月4日 水曜日 " + moon() + " 予定2",
          "Right moved the focused cell to the next day: " + focused[0].name)
    check(has_state(focused[0], pyatspi.STATE_SELECTED), "the focused day is the selected one")

    # Enter goes into the day's week editor; a note typed there renames the
    # day in the grid at once, and says so.
    subprocess.run(["xdotool", "key", "Return"], check=True)
    editor = wait_for(lambda: pyatspi.findDescendant(
        fresh(app), lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "11月4日(水) 予定1"),
        "the 4th's editor")
    wait_for(lambda: has_state(editor, pyatspi.STATE_FOCUSED), "the focus in the 4th's editor")
    renamed = "2026年11月4日 水曜日 " + moon() + " 予定1 予定2"
    events = listen(["object:property-change:accessible-name"],
                    lambda: subprocess.run(["xdotool", "type", "x"], check=True),
                    lambda events: any(n == renamed for _, _, n in events))
    check(any(n == renamed for _, _, n in events), "typing renamed the 4th: %s" % events[-3:])
    check(fresh(cells[3]).name == renamed, "the 4th reads " + cells[3].name)

    print("%d failed" % len(failures) if failures else "all passed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
