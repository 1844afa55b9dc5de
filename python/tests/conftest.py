"""Shared fixtures: the command-line program the module is compared with."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import threading

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def cli():
    """Runs morvale-cli with the given arguments; returns the completed process."""
    program = os.environ.get("MORVALE_CLI", str(ROOT / "build/release/cli/morvale-cli"))
    if not os.access(program, os.X_OK):
        pytest.fail(f"morvale-cli not found at {program}; set MORVALE_CLI")

    def call(*arguments, check=True):
        return subprocess.run([program, *map(str, arguments)], capture_output=True, text=True,
                              check=check)

    return call


@pytest.fixture(scope="session")
def cli_json(cli):
    """The JSON object that morvale-cli prints with --json."""

    def call(*arguments):
        return json.loads(cli(*arguments, "--json").stdout)

    return call


def read_grid(path):
    """A grid text file as rows of ints: one line per first index."""
    return [[int(value) for value in line.split()] for line in
            pathlib.Path(path).read_text().splitlines() if line.strip()]


# A new store's log holds its tables in about 12 kB; past 20 kB it holds committed runs too.
COMMITTED_LOG_BYTES = 20_000


def committed(store):
    """Whether runs have been committed to the store: its write-ahead log has grown past its
    tables. Waiting on the file, not on the clock, holds on a fast and on a loaded machine."""
    log = pathlib.Path(f"{store}-wal")
    return lambda: log.exists() and log.stat().st_size > COMMITTED_LOG_BYTES


def interrupt(call, after=0.5, ready=None, env=None):
    """Starts `call` in a child interpreter, presses Ctrl-C `after` seconds into it (or once
    `ready()` says so: asked every 10 ms, for at most 120 s), and returns what the child
    printed."""
    script = textwrap.dedent(f"""
        import sys, time, morvale, pandas
        print("started", flush=True)
        started = time.monotonic()
        try:
            {call}
            print("finished")
        except KeyboardInterrupt:
            print("interrupted", round(time.monotonic() - started, 2))
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                             env=env or os.environ)
    try:
        assert child.stdout.readline() == "started\n"
        if ready is None:
            threading.Event().wait(after)
        else:
            for _ in range(12000):  # a hang detector, not a measure of speed
                if ready() or child.poll() is not None:
                    break
                threading.Event().wait(0.01)
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=120)
        return output
    finally:
        child.kill()
        child.wait()
