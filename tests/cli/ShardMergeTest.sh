#!/usr/bin/env bash
# A plan run as three shards, one of them left part-way, merged, resumed from the command that
# `merge --missing` prints, and merged again, holds exactly the rows of the plan run in one
# process. Merge refuses stores of another plan, a run whose figures differ between stores, and
# replacing a store whose runs it lacks; it takes identical duplicates. A shard's store resumes
# only as that shard. Usage: ShardMergeTest.sh <morvale-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >plan.toml <<'PLAN'
[experiment]
seed = 29
replicates = 15
max_iterations = 20000
[factors]
landscape = ["cone", "funnel"]
move = ["maximum-food", "random"]
ration = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32]
population = [5, 10]
PLAN
sed 's/seed = 29/seed = 30/' plan.toml >other.toml

fail() {
    echo "$*" >&2
    exit 1
}
# Every column but the wall time (the last one).
rows() { cut -d, -f1-24 "$1"; }
# Runs $cli expecting exit code 2 and a message holding $1.
refused() {
    local expected=$1
    shift
    set +e
    "$cli" "$@" >refused.out 2>refused.err
    local code=$?
    set -e
    [[ $code -eq 2 ]] || fail "exit code $code, not 2, for: $* ($(cat refused.out refused.err))"
    grep -qF -- "$expected" refused.err || fail "no '$expected' for: $* ($(cat refused.err))"
}

"$cli" experiment plan.toml --store whole.sqlite --jobs 2 --quiet --csv whole.csv >/dev/null
total=$(($(wc -l <whole.csv) - 1))

"$cli" experiment plan.toml --shard 1/3 --jobs 2 --quiet >/dev/null
"$cli" experiment plan.toml --shard 3/3 --jobs 2 --quiet >/dev/null
[[ -f plan-shard-1-of-3.sqlite && -f plan-shard-3-of-3.sqlite ]] || fail "no shard stores"

# Shard 2 left part-way, as a kill leaves it: only its first runs committed. Its store is made
# whole and then cut back to its first 150 runs by point and replicate, so the state does
# not hang on when a kill lands (the shard's 400 runs take well under a tenth of a second, and
# the store commits them in one or two transactions); killing and resuming are tested in
# ExperimentResumeTest.sh.
count() { sqlite3 "$1" 'SELECT count(*) FROM runs' 2>/dev/null || echo 0; }
shard2=$((total - $(count plan-shard-1-of-3.sqlite) - $(count plan-shard-3-of-3.sqlite)))
"$cli" experiment plan.toml --shard 2/3 --jobs 2 --quiet >/dev/null
[[ $(count plan-shard-2-of-3.sqlite) -eq $shard2 ]] || fail "shard 2 did not make its runs"
held=150
sqlite3 plan-shard-2-of-3.sqlite "DELETE FROM runs WHERE (point, replicate) NOT IN
    (SELECT point, replicate FROM runs ORDER BY point, replicate LIMIT $held)"
[[ $(count plan-shard-2-of-3.sqlite) -eq $held ]] || fail "shard 2 was not cut back to $held runs"
"$cli" merge part.sqlite plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite \
    plan-shard-3-of-3.sqlite >part.txt
grep -qx "merge: $((total - shard2 + held)) of $total runs from 3 stores in part.sqlite (0 identical duplicates); $((shard2 - held)) missing, in shard 2/3 ($((shard2 - held))); --missing prints the commands that run them" \
    part.txt || fail "unexpected summary: $(cat part.txt)"

# --missing prints the command that resumes shard 2 in its own store; run as printed.
"$cli" merge part.sqlite plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite \
    plan-shard-3-of-3.sqlite --missing >missing.sh 2>missing.err
echo "missing: $(cat missing.sh)"
[[ $(wc -l <missing.sh) -eq 1 ]] || fail "not one command: $(cat missing.sh)"
grep -qx 'morvale-cli experiment plan.toml --shard 2/3 --store plan-shard-2-of-3.sqlite' \
    missing.sh || fail "unexpected command: $(cat missing.sh)"
resumed=$(PATH="$(dirname "$cli"):$PATH" bash missing.sh)
echo "resumed: $resumed"
grep -Eq ' [1-9][0-9]* computed, [1-9][0-9]* reused, .* of shard 2/3 ' <<<"$resumed" ||
    fail "the shard did not resume: $resumed"

# The part merged before is replaced: it holds no run the full merge lacks.
"$cli" merge part.sqlite plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite \
    plan-shard-3-of-3.sqlite >merged.txt
grep -qx "merge: $total of $total runs from 3 stores in part.sqlite (0 identical duplicates)" \
    merged.txt || fail "unexpected summary: $(cat merged.txt)"
"$cli" export part.sqlite --csv merged.csv >/dev/null
cmp <(rows whole.csv) <(rows merged.csv) || fail "the merged runs differ from the whole run's"

# The merged store is a store of the whole plan: resuming it computes nothing.
"$cli" experiment plan.toml --store part.sqlite --quiet | grep -q " 0 computed, $total reused" ||
    fail "the merged store did not resume as complete"

# Identical duplicates are taken, whatever their wall time; the shard count stays 3.
cp plan-shard-1-of-3.sqlite again.sqlite
sqlite3 again.sqlite 'UPDATE runs SET wall_seconds = wall_seconds + 1'
shard1=$(sqlite3 again.sqlite 'SELECT count(*) FROM runs')
"$cli" merge twice.sqlite plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite \
    plan-shard-3-of-3.sqlite again.sqlite | grep -q "($shard1 identical duplicates)" ||
    fail "identical duplicates were not taken"

# A run whose figures differ is refused, naming both stores, the run and the column.
sqlite3 again.sqlite "UPDATE runs SET efficiency = efficiency + 1 WHERE rowid IN
    (SELECT rowid FROM runs ORDER BY point, replicate LIMIT 1)" 2>/dev/null ||
    sqlite3 again.sqlite "UPDATE runs SET efficiency = efficiency + 1 WHERE (point, replicate) =
    (SELECT point, replicate FROM runs ORDER BY point, replicate LIMIT 1)"
refused "hold different results for the run at point" \
    merge bad.sqlite plan-shard-1-of-3.sqlite again.sqlite
grep -qF "(efficiency " refused.err || fail "the column is not named: $(cat refused.err)"
[[ ! -e bad.sqlite ]] || fail "a refused merge left its file"

# Another plan's store is refused, naming it.
"$cli" experiment other.toml --shard 1/40 --quiet >/dev/null
refused "the store other-shard-1-of-40.sqlite was made by another plan" \
    merge bad.sqlite plan-shard-1-of-3.sqlite other-shard-1-of-40.sqlite

# Merge never writes over one of its stores, nor a store whose runs it lacks (the stores' names
# given in the wrong order).
refused "is one of the stores to merge" merge plan-shard-1-of-3.sqlite plan-shard-1-of-3.sqlite
before=$(sha256sum plan-shard-1-of-3.sqlite)
refused "which none of the stores to merge holds" \
    merge plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite plan-shard-3-of-3.sqlite
[[ $(sha256sum plan-shard-1-of-3.sqlite) == "$before" ]] || fail "a shard's store was changed"

# A shard's store resumes only as that shard.
refused "holds shard 2/3, not shard 1/3; give --shard 2/3 to resume it" \
    experiment plan.toml --shard 1/3 --store plan-shard-2-of-3.sqlite --quiet
refused "holds shard 2/3, not the whole plan" \
    experiment plan.toml --store plan-shard-2-of-3.sqlite --quiet
refused "holds the whole plan, not shard 2/3" \
    experiment plan.toml --shard 2/3 --store whole.sqlite --quiet
refused "--shard 4/3: the shard I must be a whole number from 1 to N (3)" \
    experiment plan.toml --shard 4/3 --quiet

# Any other table keyed by a run's point and replicate travels with the run and is compared.
for i in 1 2 3; do
    sqlite3 plan-shard-$i-of-3.sqlite "CREATE TABLE extras (point INTEGER NOT NULL,
        replicate INTEGER NOT NULL, step INTEGER NOT NULL, food INTEGER NOT NULL,
        PRIMARY KEY (point, replicate, step)) WITHOUT ROWID;
        INSERT INTO extras SELECT point, replicate, s.step, efficiency * s.step
        FROM runs, (SELECT 1 AS step UNION ALL SELECT 2) AS s;"
done
"$cli" merge extras.sqlite plan-shard-1-of-3.sqlite plan-shard-2-of-3.sqlite \
    plan-shard-3-of-3.sqlite >/dev/null
[[ $(sqlite3 extras.sqlite 'SELECT count(*) FROM extras JOIN runs USING (point, replicate)
    WHERE food = efficiency * step') == $((2 * total)) ]] || fail "the extra rows did not travel"
cp plan-shard-1-of-3.sqlite changed.sqlite
sqlite3 changed.sqlite 'UPDATE extras SET food = food + 1 WHERE step = 2'
refused "the rows of the table 'extras'" merge bad.sqlite plan-shard-1-of-3.sqlite changed.sqlite
echo "three shards, one left part-way and resumed, merge to the rows of the whole plan"
