"""The program's window as assistive technology sees it: started in a folder of its own, its
controls found on the accessibility bus by role and visible name, used through their actions and
the keyboard, as a screen-reader user would."""

import os
import shutil
import subprocess
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

TIMEOUT = 15.0
CONTROL_MASK = 1 << 2
RETURN = 0xFF0D


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe() until it gives something other than None or False."""
    end = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # an object may vanish while it is looked at
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


class Window:
    def __init__(self, program, files=(), settings=""):
        # pyatspi calls functions of libatspi marked as deprecated; not the test's concern (set
        # here, since unittest resets the filters before each test).
        warnings.simplefilter("ignore", DeprecationWarning)
        self.folder = tempfile.mkdtemp(prefix="kesta9-a11y-")
        config = os.path.join(self.folder, "config", "kesta9-uc")
        os.makedirs(config)
        with open(os.path.join(config, "kesta9_uc.ini"), "w", encoding="utf-8") as ini:
            ini.write(settings)
        opened = []
        for path in files:
            opened.append(shutil.copy(path, self.folder))
        env = dict(os.environ)
        env.update(
            XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
            XDG_STATE_HOME=os.path.join(self.folder, "state"),
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        )
        self.process = subprocess.Popen(
            [program, *opened], env=env, cwd=self.folder,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        self.frame = wait_for("the main window", lambda: self.first(
            "frame", node=self.app))

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    # Finding controls -------------------------------------------------------------------------

    def all(self, role, name=None, node=None):
        found = []
        for each in walk(node or self.app):
            if each.getRoleName() != role:
                continue
            if name is None or each.name == name:
                found.append(each)
        return found

    def first(self, role, name=None, node=None):
        found = self.all(role, name, node)
        return found[0] if found else None

    def control(self, role, name, node=None):
        return wait_for(f"{role} {name!r}", lambda: self.first(role, name, node))

    # Using them -------------------------------------------------------------------------------

    @staticmethod
    def act(control, *names):
        """Runs the first of the named actions the control offers (Press, Toggle, ...)."""
        action = control.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
        for name in names:
            if name in offered:
                action.doAction(offered.index(name))
                return
        raise AssertionError(f"{control.name!r} offers {offered}, not {names}")

    @staticmethod
    def text_of(control):
        text = control.queryText()
        return text.getText(0, text.characterCount)

    def type_into(self, field, typed):
        """Focuses the field, selects what it holds and types over it, key by key."""
        field.queryComponent().grabFocus()
        wait_for("focus on the field", lambda: field.getState().contains(pyatspi.STATE_FOCUSED))
        self.key(ord("a"), control=True)
        for char in typed:
            self.key(ord(char))
        wait_for(f"{typed!r} in the field", lambda: self.text_of(field) == typed)

    @staticmethod
    def key(keysym, control=False):
        """Presses a key, Ctrl held down with it if asked; the modifier is locked by its mask, so
        that no keycode of the X server's keymap has to be known."""
        lock, unlock = Atspi.KeySynthType.LOCKMODIFIERS, Atspi.KeySynthType.UNLOCKMODIFIERS
        if control:
            Atspi.generate_keyboard_event(CONTROL_MASK, None, lock)
        Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
        if control:
            Atspi.generate_keyboard_event(CONTROL_MASK, None, unlock)

    def question(self):
        """The message box the window asks with, once it is open: above a dialog of the window
        (the station's), the box that is not that dialog."""
        def probe():
            showing = [each for role in ("alert", "dialog") for each in self.all(role)
                       if each.getState().contains(pyatspi.STATE_SHOWING)]
            boxes = [each for each in showing if each.getRoleName() == "alert"
                     or not self.first("table", node=each)]
            return boxes[-1] if boxes else None
        return wait_for("a question", probe)

    def status_texts(self):
        return [label.name for label in self.all("label", node=self.status_bar())]

    def status_bar(self):
        return wait_for("the status bar", lambda: self.first("status bar", node=self.frame))
