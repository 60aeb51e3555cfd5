"""What the end-to-end scripts share: finding the programs in the build
directory, starting them through PROGRAM_RUNNER, showing bytes readably,
scratch directories, and a program run on a fresh pseudo-terminal.

PROGRAM_RUNNER, when set, holds words (split as a shell splits them) that are
put in front of every command line that starts a program of the build
directory, so that the same scripts run programs built for another system:
"wine64" for Windows executables, "qemu-aarch64 -L /usr/aarch64-linux-gnu"
for another processor. Every subprocess a script starts goes through this
module's hook; commands that are not programs of the build are left as they
are.
"""
import errno
import fcntl
import os
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time

ENTER = b"\r"  # the key a terminal sends for Enter
STOP_LINE = b"Stop - Program terminated."
COLUMN_HEADER = b" L       T            MEAN     M      P(=>M)\r\n"


RUNNER = shlex.split(os.environ.get("PROGRAM_RUNNER", ""))
_build_directories = []


def build_directory(argv):
    """The build directory named on the command line of a test script; its
    programs are started through PROGRAM_RUNNER from now on."""
    if len(argv) < 2:
        sys.exit("usage: %s <build directory>" % os.path.basename(argv[0]))
    build = os.path.abspath(argv[1])
    add_build_directory(build)
    return build


def add_build_directory(build):
    """Makes the programs under `build` start through PROGRAM_RUNNER."""
    _build_directories.append(os.path.join(os.path.abspath(build), ""))


def is_build_program(path):
    path = os.path.abspath(os.fspath(path))
    return any(path.startswith(d) for d in _build_directories)


def with_runner(args):
    """The command line `args` as it is started: PROGRAM_RUNNER's words in
    front when it starts a program of the build."""
    if RUNNER and isinstance(args, (list, tuple)) and args and is_build_program(args[0]):
        return RUNNER + list(args)
    return args


_plain_popen_init = subprocess.Popen.__init__


def _popen_init_with_runner(self, args, *rest, **options):
    if options.get("shell"):
        _plain_popen_init(self, args, *rest, **options)
    else:
        _plain_popen_init(self, with_runner(args), *rest, **options)


subprocess.Popen.__init__ = _popen_init_with_runner


def program(build, name):
    return os.path.join(build, name, name)


def visible(data):
    return "".join("<CR>" if b == 13 else "<LF>\n" if b == 10 else
                   chr(b) if 32 <= b < 127 else "<%d>" % b for b in data)


def screen_lines(data):
    """The lines of a screen, whatever run of CRs stands before each LF."""
    return re.sub(rb"\r*\n", b"\n", data).split(b"\n")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def hierarchy(n):
    """Rows of the strict hierarchy of n species: ones above the diagonal."""
    return [b" ".join(b"1" if j > i else b"0" for j in range(n)) for i in range(n)]


class ScratchDirectories:
    """Mixed into a test case: fresh directories, removed after each test."""

    scratch_prefix = "e2e-"

    def setUp(self):
        self.dirs = []

    def tearDown(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)

    def fresh_dir(self):
        d = tempfile.mkdtemp(prefix=self.scratch_prefix)
        self.dirs.append(d)
        return d


def become_controlling_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal:
    """One program run on the slave side of a fresh pseudo-terminal.

    The terminal echoes, edits lines and sends signals for its keys; with
    `erase_echo` the erase key also rubs the character out on the screen, and
    `interrupt_key` replaces the key that sends SIGINT.
    """

    def __init__(self, argv, cwd, env=None, erase_echo=False, interrupt_key=None):
        self.master, slave = os.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[0] |= termios.ICRNL
        attrs[1] |= termios.OPOST | termios.ONLCR
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG
        if erase_echo:
            attrs[3] |= termios.ECHOE
        if interrupt_key is not None:
            attrs[6][termios.VINTR] = interrupt_key
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.interrupt_key = interrupt_key
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                     env=env, start_new_session=True,
                                     preexec_fn=become_controlling_terminal)
        os.close(slave)
        self.screen = bytearray()
        self.closed = False

    def _pump(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.closed = True
            return False
        self.screen += data
        return True

    def _drain_and_close(self):
        # Whatever is still in the terminal after the program has gone.
        while self._pump(0.05):
            pass
        os.close(self.master)

    def wait_for(self, pattern, start=0, timeout=20.0, quiet=True):
        """Waits until the screen from `start` on matches `pattern` (and, with
        `quiet`, the program has stopped writing); returns the match."""
        began = time.monotonic()
        regex = re.compile(pattern)
        while True:
            found = regex.search(bytes(self.screen), start)
            if found:
                if not quiet:
                    return found
                while self._pump(0.1):
                    pass
                return regex.search(bytes(self.screen), start)
            waited = time.monotonic() - began
            if waited > timeout or (self.closed and self.proc.poll() is not None):
                raise AssertionError("waited %.1fs for %r; the screen holds:\n%s" % (
                    waited, pattern, visible(bytes(self.screen[start:]))))
            self._pump(0.05)

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self, timeout=30.0):
        """Waits for the program to end; returns its exit status and the screen."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None or not self.closed:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("the program did not end within %.0fs; the screen holds:\n%s" % (
                    timeout, visible(bytes(self.screen[-2000:]))))
            self._pump(0.05)
            if self.proc.poll() is not None:
                break
        self._drain_and_close()
        return self.proc.returncode, bytes(self.screen)

    def interrupt_and_finish(self):
        """Types the interrupt key; returns the exit status, the seconds the
        program took to end, and the screen."""
        if self.interrupt_key is None:
            raise ValueError("this terminal was made without an interrupt key")
        self.type(self.interrupt_key)
        typed = time.monotonic()
        ended = None
        deadline = typed + 30.0
        while ended is None:
            self._pump(0.02)
            if self.proc.poll() is not None:
                ended = time.monotonic()
            elif time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                os.close(self.master)
                raise AssertionError("the program was still running 30s after Ctrl-C; screen ends:\n%s"
                                     % visible(bytes(self.screen[-1500:])))
        self._drain_and_close()
        return self.proc.returncode, ended - typed, bytes(self.screen)
