#!/usr/bin/env bash
# A store being written is read meanwhile by other processes: the sqlite3 shell, Python's
# sqlite3 (as pandas reads it, with and without a read-only URI) and `morvale-cli export` all see
# the runs committed so far; a second experiment on it is refused, naming the writer's pid; and
# once the writer is killed the store resumes with no step by hand.
# Usage: ExperimentReadWhileWritingTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# Short runs, many of them: commits come every second or 200 runs, the whole plan takes longer.
cat >"$work/plan.toml" <<'PLAN'
[experiment]
seed = 5
replicates = 400
max_iterations = 1000
[factors]
landscape = ["cone", "funnel"]
ration = [2, 8, 30, 60, 90]
PLAN
total=4000
store=$work/plan.sqlite

committed() { sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM runs" 2>/dev/null || echo 0; }

# Polls every 20 ms, for a minute at most, until the store holds more than $1 committed runs.
wait_for_more_than() {
    for _ in $(seq 3000); do
        if (($(committed) > $1)); then
            return 0
        fi
        sleep 0.02
    done
    echo "the store did not get past $1 committed runs within a minute" >&2
    exit 1
}

"$cli" experiment "$work/plan.toml" --store "$store" --jobs 2 --quiet >/dev/null &
pid=$!
wait_for_more_than 0
# Held still, the writer stays mid-experiment while every reader looks: they must all see the
# same committed runs, and a second writer must find the store in use.
if ! kill -STOP "$pid" 2>/dev/null; then
    echo "the experiment ended before a reader saw any of its committed runs" >&2
    exit 1
fi
seen=$(committed)
if ((seen >= total)); then
    echo "the experiment had finished before it could be read; the plan is too short" >&2
    exit 1
fi
shell=$(sqlite3 "$store" "SELECT count(*) FROM runs")
python=$(python3 - "$store" <<'READ'
import sqlite3, sys
read_only = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
plain = sqlite3.connect(sys.argv[1])
counts = {db.execute("SELECT count(*) FROM runs").fetchone()[0] for db in (read_only, plain)}
print(*counts)
READ
)
"$cli" export "$store" --csv "$work/partial.csv" >/dev/null
exported=$(($(wc -l <"$work/partial.csv") - 1))
echo "while written: $seen committed runs; sqlite3 $shell, python $python, export $exported"
if [[ $shell != "$seen" || $python != "$seen" || $exported != "$seen" ]]; then
    echo "the readers did not all see the $seen committed runs" >&2
    exit 1
fi
set +e
"$cli" experiment "$work/plan.toml" --store "$store" --quiet >/dev/null 2>"$work/second.err"
code=$?
set -e
if [[ $code -eq 0 ]] || ! grep -q "in use by another running experiment: process $pid " \
    "$work/second.err"; then
    echo "a second experiment on the store ended with code $code:" >&2
    cat "$work/second.err" >&2
    exit 1
fi
echo "second writer: $(cat "$work/second.err")"
# Nor may --fresh move the store from under its writer.
if "$cli" experiment "$work/plan.toml" --store "$store" --fresh --quiet >/dev/null 2>&1 ||
    compgen -G "$store.old-*" >/dev/null; then
    echo "--fresh moved a store that was being written" >&2
    exit 1
fi

# Going on, the writer commits more, and a reader sees them.
kill -CONT "$pid"
wait_for_more_than "$seen"

# Killed, the writer leaves its lock file behind but no lock: the same command resumes.
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[[ -e $store.lock ]] || { echo "the killed writer left no lock file" >&2; exit 1; }
resumed=$("$cli" experiment "$work/plan.toml" --store "$store" --jobs 2 --quiet)
echo "after SIGKILL: $resumed"
grep -Eq " [1-9][0-9]* reused, 0 failed, $total of $total runs" <<<"$resumed"
[[ ! -e $store.lock ]] || { echo "the resumed experiment left its lock file" >&2; exit 1; }
echo "the store was read while written, refused a second writer and resumed after a kill"
