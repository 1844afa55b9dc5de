#!/usr/bin/python3
"""The documentation, checked against the program so that neither drifts from the other.

  DocsTest.py commands CLI [--python-path DIR] PAGE...
      Runs every fenced block whose info string is `sh runnable` (with bash, stopping at the first
      failing command) or `python runnable` (with this interpreter), in page order, in one scratch
      folder per page, with CLI's folder first on PATH and DIR on PYTHONPATH. Without DIR the
      Python blocks are left out and counted as such.
  DocsTest.py model CLI DOC
      The block between `<!-- generated: morvale-cli --describe model -->` and
      `<!-- end generated -->` in DOC is exactly what `CLI --describe model` prints.
  DocsTest.py links PAGE...
      Every relative link and image of the pages names a file that exists, and every #anchor a
      heading of the page it points into.
  DocsTest.py examples --python-path DIR SCRIPT_OR_NOTEBOOK...
      Runs each script, and executes each notebook with nbclient, in a scratch folder.

Every child process has a time limit, so a hang fails the test instead of holding it.
"""

import argparse
import os
import pathlib
import re
import subprocess
import sys
import tempfile

# A hang, not a slow machine: every block and example here takes well under a second.
CHILD_LIMIT_SECONDS = 300

FENCE = re.compile(r"^```(\S*)[ \t]*(.*)$")
GENERATED_BEGIN = "<!-- generated: morvale-cli --describe model -->"
GENERATED_END = "<!-- end generated -->"


def runnable_blocks(page):
    """(language, first line number, text) of each runnable block of a Markdown page."""
    blocks = []
    language = None
    lines = []
    start = 0
    for number, line in enumerate(page.read_text().splitlines(), start=1):
        match = FENCE.match(line)
        if match and language is None and lines is not None and match.group(1):
            language = (match.group(1), match.group(2).strip())
            lines = []
            start = number + 1
        elif line.startswith("```") and language is not None:
            kind, marker = language
            if marker == "runnable":
                blocks.append((kind, start, "\n".join(lines) + "\n"))
            language = None
        elif language is not None:
            lines.append(line)
    return blocks


def child_environment(cli, python_path):
    environment = dict(os.environ)
    environment["PATH"] = str(pathlib.Path(cli).resolve().parent) + os.pathsep + environment["PATH"]
    environment["MORVALE_CLI"] = str(pathlib.Path(cli).resolve())
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    environment["MPLBACKEND"] = "Agg"
    if python_path:
        environment["PYTHONPATH"] = str(pathlib.Path(python_path).resolve())
    return environment


def run_child(command, folder, environment, what):
    """Runs one child; returns a failure message, or None."""
    try:
        done = subprocess.run(command, cwd=folder, env=environment, capture_output=True,
                              text=True, timeout=CHILD_LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return f"{what}: still running after {CHILD_LIMIT_SECONDS} s"
    if done.returncode != 0:
        return (f"{what}: exit code {done.returncode}\n--- stdout\n{done.stdout[-3000:]}"
                f"--- stderr\n{done.stderr[-3000:]}")
    return None


def check_commands(arguments):
    environment = child_environment(arguments.cli, arguments.python_path)
    failures = []
    ran = 0
    left_out = 0
    for page in map(pathlib.Path, arguments.pages):
        blocks = runnable_blocks(page)
        if not blocks:
            failures.append(f"{page}: no runnable block (is the marker spelt `sh runnable`?)")
        with tempfile.TemporaryDirectory(prefix="morvale-docs-") as folder:
            for kind, line, text in blocks:
                what = f"{page}:{line} ({kind} block)"
                if kind == "sh":
                    command = ["bash", "-e", "-o", "pipefail", "-c", text]
                elif kind == "python" and arguments.python_path:
                    command = [sys.executable, "-c", text]
                elif kind == "python":
                    left_out += 1
                    continue
                else:
                    failures.append(f"{what}: a runnable block must be sh or python")
                    continue
                ran += 1
                failure = run_child(command, folder, environment, what)
                if failure:
                    failures.append(failure + f"--- block\n{text}")
    print(f"{ran} runnable blocks ran; {left_out} Python blocks left out (no module built)")
    return failures


def check_model(arguments):
    text = pathlib.Path(arguments.doc).read_text()
    if GENERATED_BEGIN not in text or GENERATED_END not in text:
        return [f"{arguments.doc}: no block between {GENERATED_BEGIN} and {GENERATED_END}"]
    block = text.split(GENERATED_BEGIN, 1)[1].split(GENERATED_END, 1)[0].strip("\n") + "\n"
    printed = subprocess.run([arguments.cli, "--describe", "model"], capture_output=True,
                             text=True, timeout=CHILD_LIMIT_SECONDS, check=True).stdout
    if block == printed:
        return []
    import difflib
    difference = "".join(difflib.unified_diff(block.splitlines(True), printed.splitlines(True),
                                              f"{arguments.doc} (generated block)",
                                              "morvale-cli --describe model"))
    return [f"{arguments.doc}: the generated tables differ from the program's; paste "
            f"`morvale-cli --describe model` between the markers\n{difference}"]


LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchor_of(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, spaces
    as hyphens."""
    slug = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return slug.replace(" ", "-")


def anchors_of(page):
    anchors = set()
    fenced = False
    for line in page.read_text().splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and line.startswith("#"):
            anchors.add(anchor_of(line.lstrip("#")))
    return anchors


def check_links(arguments):
    failures = []
    checked = 0
    for page in map(pathlib.Path, arguments.pages):
        fenced = False
        for number, line in enumerate(page.read_text().splitlines(), start=1):
            if line.startswith("```"):
                fenced = not fenced
                continue
            if fenced:
                continue
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue  # another site: not ours to check offline
                checked += 1
                path, _, anchor = target.partition("#")
                file = (page.parent / path).resolve() if path else page.resolve()
                where = f"{page}:{number}: {target}"
                if not file.exists():
                    failures.append(f"{where}: no such file")
                elif anchor and file.suffix == ".md" and anchor not in anchors_of(file):
                    failures.append(f"{where}: {file.name} has no heading #{anchor}")
    print(f"{checked} links checked")
    return failures


def check_examples(arguments):
    environment = child_environment(os.environ.get("MORVALE_CLI", sys.executable),
                                    arguments.python_path)
    failures = []
    for example in map(lambda p: pathlib.Path(p).resolve(), arguments.examples):
        with tempfile.TemporaryDirectory(prefix="morvale-example-") as folder:
            if example.suffix == ".ipynb":
                command = [sys.executable, "-c",
                           "import sys, nbformat, nbclient\n"
                           "book = nbformat.read(sys.argv[1], as_version=4)\n"
                           "nbclient.NotebookClient(book, timeout=120, kernel_name='python3')"
                           ".execute()\n", str(example)]
            else:
                command = [sys.executable, str(example)]
            failure = run_child(command, folder, environment, str(example))
            if failure:
                failures.append(failure)
            elif not any(pathlib.Path(folder).glob("*.png")):
                failures.append(f"{example}: ran, but drew no plot")
    print(f"{len(arguments.examples)} examples ran")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    checks = parser.add_subparsers(dest="check", required=True)
    commands = checks.add_parser("commands")
    commands.add_argument("cli")
    commands.add_argument("--python-path")
    commands.add_argument("pages", nargs="+")
    model = checks.add_parser("model")
    model.add_argument("cli")
    model.add_argument("doc")
    links = checks.add_parser("links")
    links.add_argument("pages", nargs="+")
    examples = checks.add_parser("examples")
    examples.add_argument("--python-path", required=True)
    examples.add_argument("examples", nargs="+")
    arguments = parser.parse_args()
    failures = {"commands": check_commands, "model": check_model, "links": check_links,
                "examples": check_examples}[arguments.check](arguments)
    for failure in failures:
        print("FAILED " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
