"""Reads tagloomw's main window over AT-SPI and checks it against the panel's texts.

Run inside a private session bus (atspi_test.sh). Exits 77 when the accessibility bus
cannot be reached, 1 on a fault.
Usage: atspi_check.py TAGLOOMW SETTINGS_DIR PANEL_TEXTS_CPP CAPTION
"""
import os
import re
import subprocess
import sys
import time

SKIP = 77
tagloomw, settings, panel_texts, caption = sys.argv[1:5]
faults = []


def fault(text):
    faults.append(text)
    print("FAIL: " + text)


def literals(text):
    """The joined value of adjacent C++ string literals."""
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    return "".join(p.replace('\\"', '"').replace("\\\\", "\\") for p in parts)


def panel_table():
    """(caption, name, description) of every row of kPanelTexts, and how many of them are
    buttons (the rows before the stores)."""
    source = open(panel_texts, encoding="utf-8").read()
    body = source[source.index("kPanelTexts[] = {"):]
    body = body[:body.index("\n};")]
    lit = r'(?:"(?:[^"\\]|\\.)*"\s*)+'
    row = re.compile(r"\{\s*(%s),\s*(%s),\s*(%s)\}" % (lit, lit, lit))
    stores_at = body.index("// The stores")
    rows, buttons = [], 0
    for m in row.finditer(body):
        rows.append(tuple(literals(m.group(i)) for i in (1, 2, 3)))
        if m.start() < stores_at:
            buttons += 1
    return rows, buttons


rows, button_rows = panel_table()
if button_rows < 20:
    print("FAIL: read only %d button rows from %s" % (button_rows, panel_texts))
    sys.exit(1)

launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                            stdout=subprocess.DEVNULL)
env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
           QT_ACCESSIBILITY="1")
app = None
try:
    import pyatspi

    # The accessibility bus answers once the launcher has it up.
    desktop = None
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            desktop.childCount
            break
        except Exception:  # the bus is not up yet
            desktop = None
            time.sleep(0.2)
    if desktop is None or launcher.poll() is not None:
        print("SKIP: the accessibility bus did not start")
        sys.exit(SKIP)

    app = subprocess.Popen([tagloomw, settings], env=env)

    def find_frame():
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is None or a.name != "tagloomw":
                continue
            for j in range(a.childCount):
                f = a.getChildAtIndex(j)
                if f is not None and f.childCount > 20:
                    return f
        return None

    # The application appears on the desktop once its window is shown and filled.
    frame = None
    deadline = time.monotonic() + 20
    while frame is None and time.monotonic() < deadline and app.poll() is None:
        try:
            frame = find_frame()
        except Exception:  # the tree is still being built
            frame = None
        if frame is None:
            time.sleep(0.25)
    if frame is None:
        print("FAIL: tagloomw did not appear on the AT-SPI desktop within 20 s (exit %s)"
              % app.poll())
        sys.exit(1)

    if frame.getRole() != pyatspi.ROLE_FRAME:
        fault("the main window's role is %s, not frame" % frame.getRoleName())
    if frame.name != caption:
        fault("the main window is named %r, not %r" % (frame.name, caption))

    children = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
    pairs = {(name, description) for _, name, description in rows}
    buttons = [c for c in children if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    images = [c for c in children if c.getRole() == pyatspi.ROLE_IMAGE]
    # Every button and icon speaks a name and a description of the panel's table, and no
    # two buttons sound alike.
    for c in buttons + images:
        if (c.name, c.description) not in pairs:
            fault("%s %r / %r is not in the panel's texts"
                  % (c.getRoleName(), c.name, c.description))
    names = [c.name for c in buttons]
    if len(set(names)) != len(names) or len(names) != button_rows:
        fault("%d buttons with %d distinct names, expected %d"
              % (len(names), len(set(names)), button_rows))
    expected = {r[0]: r for r in rows}
    for cap in ("< &Save", "Vie&w >", " &View >", "< Switch To&/"):
        _, name, description = expected[cap]
        if not any(c.name == name and c.description == description for c in buttons):
            fault("no button %r with the description %r" % (name, description))
    if not any(c.name == "Clipboard" for c in images):
        fault("no icon named Clipboard")

    # The Count value is labelled by "Count:", both ways.
    def related(acc, kind):
        return [r.getTarget(i) for r in acc.getRelationSet() if r.getRelationType() == kind
                for i in range(r.getNTargets())]

    labels = [c for c in children if c.getRole() == pyatspi.ROLE_LABEL]
    count = [c for c in labels if related(c, pyatspi.RELATION_LABEL_FOR)]
    if len(count) != 1 or count[0].name != "Count:":
        fault("the labels that label something: %r, expected only Count:"
              % [c.name for c in count])
    else:
        values = related(count[0], pyatspi.RELATION_LABEL_FOR)
        if len(values) != 1 or values[0].getRole() != pyatspi.ROLE_LABEL:
            fault("Count: labels %d objects, not the one value" % len(values))
        elif count[0] not in related(values[0], pyatspi.RELATION_LABELLED_BY):
            fault("the Count value is not labelled by Count:")
        elif values[0].name != "Count:":
            fault("the Count value is named %r" % values[0].name)
    # Being read must not have brought the program down.
    if app.poll() is not None:
        fault("tagloomw ended with %s while it was read" % app.returncode)
finally:
    for p in (app, launcher):
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

if faults:
    sys.exit(1)
print("ok: %d buttons and %d icons read over AT-SPI" % (len(buttons), len(images)))
