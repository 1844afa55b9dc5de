#!/usr/bin/env bash
# Checks the Debian package as a user would meet it: makes it from the release build, unpacks
# it with dpkg-deb -x into a scratch folder, runs the unpacked morvale-cli (a plot and a search
# too, through its picture and plot module and its search module) and the unpacked window (under Xvfb, for a few seconds, with its
# sounds reported), completes a command line with the installed bash completion, imports the
# unpacked Python module, and runs desktop-file-validate and lintian (no errors).
# Usage: scripts/check-package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
deb=$(scripts/package.sh "$build" | tail -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
root=$scratch/usr
fail() {
    echo "check-package.sh: $*" >&2
    exit 1
}

echo "package: $deb"
dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'

"$root/bin/morvale-cli" --version
"$root/bin/morvale" --version
"$root/bin/morvale-cli" run --landscape cone --seed 1 --json | grep -q '"efficiency"' ||
    fail "the unpacked morvale-cli run printed no result"
"$root/bin/morvale-cli" landscape --landscape cone --plot "$scratch/cone.png" >/dev/null &&
    [[ -s $scratch/cone.png ]] || fail "the unpacked morvale-cli could not plot with its module"
cat >"$scratch/search.toml" <<'PLAN'
[experiment]
seed = 3
[factors]
landscape = "cone"
ration = { from = 1, to = 20 }
[search]
maximise = "efficiency"
evaluations = 8
generation_size = 4
replicates = 1
recheck = 1
recheck_replicates = 2
PLAN
"$root/bin/morvale-cli" experiment "$scratch/search.toml" --store "$scratch/search.db" --quiet |
    grep -q '^best 1: ' || fail "the unpacked morvale-cli could not search with its module"

# The Python module, from where Debian's python3 looks under /usr, gives the command line's run.
if compgen -G "$root/lib/python3/dist-packages/morvale.*.so" >/dev/null; then
    module=$(PYTHONPATH=$root/lib/python3/dist-packages /usr/bin/python3 -c \
        "import morvale; print(morvale.run(landscape='cone', move='maximum-food', seed=1)['efficiency'])")
    cli=$("$root/bin/morvale-cli" run --landscape cone --seed 1 --json |
        /usr/bin/python3 -c "import json, sys; print(json.load(sys.stdin)['efficiency'])")
    [[ $module == "$cli" ]] || fail "the unpacked Python module gave efficiency $module, the command line $cli"
fi

# The window reports the sounds folder it plays from and decodes the default sound; it must be
# the unpacked one, found relative to the program. timeout ends it (124): it was still running.
status=0
MORVALE_REPORT_SOUNDS=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    timeout 4 "$root/bin/morvale" 2>"$scratch/window.err" || status=$?
[[ $status -eq 124 ]] || fail "the unpacked window ended with status $status: $(cat "$scratch/window.err")"
grep -F "morvale: sounds from $root/share/morvale/sounds (default.wav: " "$scratch/window.err" |
    grep -v "does not decode" || fail "the unpacked window did not find its sounds: $(cat "$scratch/window.err")"

for page in morvale morvale-cli; do
    zcat "$root/share/man/man1/$page.1.gz" | grep -q "^\.TH" || fail "no manual page for $page"
done
for size in 16 24 32 48 64 128 256; do
    [[ -s $root/share/icons/hicolor/${size}x${size}/apps/morvale.png ]] || fail "no ${size}px icon"
done
completions=$(PATH="$root/bin:$PATH" bash -c "source '$root/share/bash-completion/completions/morvale-cli'
    COMP_WORDS=(morvale-cli sweep --l); COMP_CWORD=2; _morvale_cli; echo \${COMPREPLY[*]}
    COMP_WORDS=(morvale-cli run --move co); COMP_CWORD=3; _morvale_cli; echo \${COMPREPLY[*]}")
[[ $completions == $'--landscape\nconverge' ]] || fail "bash completion gave: $completions"

desktop-file-validate "$root/share/applications/morvale.desktop"
# Errors fail the check; warnings are listed.
lintian --fail-on error "$deb"
echo "package checked: unpacked programs run, sounds found, lintian shows no errors"
