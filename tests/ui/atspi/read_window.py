"""Reads the window through AT-SPI, as a screen reader does: starts a search
with its button, then reads the result table (rows, header, a row's cells),
selects a row through the table, and reads that row's selected state and the
status line, which must say so and announce it. Exits non-zero naming the
first thing that is not as expected.
    read_window.py FOLDER
"""
import sys
import time

import pyatspi
from gi.repository import GLib

FOLDER = sys.argv[1].rstrip("/") + "/"


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=30.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree is still being built
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("no " + what + " within %g s" % seconds)


def descendant(root, test):
    return pyatspi.findDescendant(root, test) if root is not None else None


def window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "quillfen":
            return app
    return None


app = wait_for("quillfen on the accessibility bus", window)
table = wait_for("result table", lambda: descendant(
    app, lambda a: a.getRole() == pyatspi.ROLE_TABLE and a.name == "找到的檔案"))
search = wait_for("search button", lambda: descendant(
    app, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name.startswith("開始搜尋")))
status = wait_for("status bar", lambda: descendant(app, lambda a: a.getRole() == pyatspi.ROLE_STATUS_BAR))

# A reader must not walk a table's children: there may be millions.
if not table.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
    fail("the table does not say it manages its descendants")

search.queryAction().doAction(0)
rows = wait_for("three rows", lambda: table.queryTable().nRows == 3 and table.queryTable())
if rows.nColumns != 3:
    fail("columns: %d" % rows.nColumns)
headers = [rows.getColumnDescription(column) for column in range(3)]
if headers != ["File Name", "Size", "Modified"]:
    fail("header: %r" % headers)
names = [rows.getAccessibleAt(row, 0).name for row in range(3)]
expected = [FOLDER + "a.bak", FOLDER + "b.bak", FOLDER + "sub/c.obj"]
if names != expected:
    fail("rows: %r, expected %r" % (names, expected))
if rows.getAccessibleAt(1, 1).name != "1 KB":
    fail("size of b.bak: %r" % rows.getAccessibleAt(1, 1).name)
cell = rows.getAccessibleAt(1, 0)
if cell.getRole() != pyatspi.ROLE_TABLE_CELL:
    fail("cell role: %s" % cell.getRoleName())
if rows.isRowSelected(1) or cell.getState().contains(pyatspi.STATE_SELECTED):
    fail("row 1 selected before it was selected")
before = status.name
if "共 3 個檔案" not in before:
    fail("status line after the search: %r" % before)

# Select the row as a reader's user would, and listen for what is announced.
announced = []


def on_name(event):
    if "已選取 1 個檔案" in (event.source.name or ""):
        announced.append(event.source.getRoleName())
        pyatspi.Registry.stop()


def select():
    if not rows.addRowSelection(1):
        fail("the table refused to select row 1")
    return False


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
GLib.timeout_add(200, select)
GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

if not rows.isRowSelected(1) or rows.isRowSelected(0):
    fail("selected rows after selecting row 1")
if not rows.getAccessibleAt(1, 0).getState().contains(pyatspi.STATE_SELECTED):
    fail("row 1's cell is not selected")
if rows.getAccessibleAt(0, 0).getState().contains(pyatspi.STATE_SELECTED):
    fail("row 0's cell is selected")
if list(rows.getSelectedRows()) != [1]:
    fail("selected rows: %r" % list(rows.getSelectedRows()))
if "已選取 1 個檔案" not in status.name:
    fail("status line after selecting: %r" % status.name)
if not announced:
    fail("the status line's change was not announced")
# A new search resets the list: the cells read before are let go, and the
# table reads the new rows, none selected.
search.queryAction().doAction(0)
wait_for("the list searched again", lambda: "已選取 0 個" in status.name)
rows = wait_for("three rows again", lambda: table.queryTable().nRows == 3 and table.queryTable())
if rows.getAccessibleAt(2, 0).name != expected[2] or rows.isRowSelected(1):
    fail("after a new search: %r, row 1 selected: %s" % (rows.getAccessibleAt(2, 0).name, rows.isRowSelected(1)))

print("read: %s selected; status line: %s (announced by the %s)" % (names[1], status.name, announced[0]))
