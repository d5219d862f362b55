"""A program run on a pseudo-terminal of its own, as its controlling terminal: what the soak and
the reader's benchmark drive it through."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import termios


def _take_terminal():
    # In the child, after setsid(): standard input, the pseudo-terminal, becomes the controlling
    # terminal, so that /dev/tty opens it and the window's size changes send SIGWINCH.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class PtyProgram:
    """`command` started on a new pseudo-terminal `columns` × `rows`, its standard input and
    output the terminal, its standard error `stderr` (a file, or the terminal when None). The
    terminal's far end stays open here until close(), so that its modes can be read after the
    program has ended."""

    def __init__(self, command, columns, rows, env=None, cwd=None, stderr=None):
        self.master, self.slave = pty.openpty()
        self.resize(columns, rows)
        self.found = termios.tcgetattr(self.slave)
        self.process = subprocess.Popen(command, stdin=self.slave, stdout=self.slave,
                                        stderr=stderr if stderr is not None else self.slave,
                                        start_new_session=True, preexec_fn=_take_terminal,
                                        env=env, cwd=cwd)

    def write(self, data):
        os.write(self.master, data)

    def read(self, timeout):
        """What the program has drawn since the last read, waiting at most `timeout` seconds for
        something; b"" when nothing came."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            return os.read(self.master, 1 << 16)
        except OSError:
            return b""

    def resize(self, columns, rows):
        """Sets the window's size; the kernel sends SIGWINCH to the program."""
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def modes(self):
        """The terminal's modes now (termios.tcgetattr's list)."""
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
