"""Starting a tmux session for a test, on a tmux server of the test's own."""
import subprocess
import time


def new_session(server, columns, rows, command, env=None):
    """Starts `command` (a shell command) in a detached session named `server` on the tmux server
    `server` (tmux -L), its pane `columns` × `rows`, with the environment `env` (None: this
    process's). The server of the session before may still be going away: the start is tried
    again for up to 5 s."""
    for attempt in range(50):
        try:
            subprocess.run(["tmux", "-L", server, "-u", "-f", "/dev/null", "new-session", "-d",
                            "-s", server, "-x", str(columns), "-y", str(rows), command],
                           check=True, capture_output=True, env=env)
            return
        except subprocess.CalledProcessError:
            if attempt == 49:
                raise
            time.sleep(0.1)
