#!/usr/bin/env bash
# The example notebook run and photographed as a reader sees it: executed with nbclient in a
# scratch folder (its progress bar and inline pictures in the outputs), rendered to HTML by
# nbconvert and screenshot by headless Chromium. Builds nothing.
# Usage: scripts/notebook-screenshot.sh <folder holding the built module> <output PNG>
set -euo pipefail
if [[ $# -ne 2 ]]; then
    echo "usage: $0 <folder holding the built module> <output PNG>" >&2
    exit 2
fi
module=$(realpath "$1")
out=$(realpath -m "$2")
notebook=$(realpath "$(dirname "$0")/../examples/experiment_summary.ipynb")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
PYTHONPATH="$module" /usr/bin/python3 - "$notebook" <<'PY'
import sys, nbformat, nbclient
book = nbformat.read(sys.argv[1], as_version=4)
nbclient.NotebookClient(book, timeout=120, kernel_name="python3").execute()
nbformat.write(book, "run.ipynb")
PY
/usr/bin/python3 -m nbconvert --to html --log-level WARN run.ipynb >/dev/null
# Root may not use Chromium's sandbox; the page is our own file.
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,3480 \
    --screenshot="$out" "file://$scratch/run.html" 2>/dev/null
echo "$out"
