"""experiment(): the command line's runs and store, resumed, refreshed and interrupted."""

import json
import sqlite3

import pandas
import pytest

import morvale
from conftest import committed, interrupt

PLAN = {
    "experiment": {"seed": 4, "replicates": 2, "max_iterations": 60000},
    "factors": {"landscape": ["cone", "funnel"], "move": "maximum-food",
                "ration": {"from": 2, "to": 10, "step": 4}, "population": 10},
}
VARYING = ["wall_seconds"]  # the only column that depends on the machine


@pytest.fixture
def plan_file(tmp_path):
    path = tmp_path / "plan.json"
    path.write_text(json.dumps(PLAN))
    return path


def test_experiment_gives_the_command_lines_runs(cli, plan_file, tmp_path):
    csv = tmp_path / "cli.csv"
    cli("experiment", plan_file, "--store", tmp_path / "cli.sqlite", "--jobs", 2, "--quiet",
        "--csv", csv)
    runs = morvale.experiment(plan_file, jobs=2)
    assert (tmp_path / "plan.sqlite").exists()  # the store beside the plan, as on the command line
    assert len(runs) == 12 and set(runs["landscape"]) == {"cone", "funnel"}
    pandas.testing.assert_frame_equal(runs.drop(columns=VARYING),
                                      pandas.read_csv(csv, keep_default_na=False)
                                      .drop(columns=VARYING))


def test_series_and_agents_of_a_recording_plan_are_the_exports(cli, tmp_path):
    plan = dict(PLAN, record={"every": 2000, "agents": True})
    store = tmp_path / "recorded.sqlite"
    runs = morvale.experiment(plan, store=store, jobs=2)
    series = morvale.experiment_series(store)
    agents = morvale.experiment_agents(store)
    cli("export", store, "--series-csv", tmp_path / "series.csv", "--agents-csv",
        tmp_path / "agents.csv")
    pictures = {season: str for season in ("fall", "winter", "spring", "summer")}
    for frame, csv in ((series, "series.csv"), (agents, "agents.csv")):
        pandas.testing.assert_frame_equal(
            frame, pandas.read_csv(tmp_path / csv, dtype=pictures, keep_default_na=False,
                                   na_values=[""]))
    # Every run ends with its last row, and has one record per agent.
    last = series.groupby(["point", "replicate"]).last().reset_index()
    assert (last["iteration"].to_numpy() == runs["iterations"].to_numpy()).all()
    assert (last["total_food"].to_numpy() == runs["present_food"].to_numpy()).all()
    assert len(agents) == 10 * len(runs)
    assert series["season"].isna().all()


def test_export_writes_the_command_lines_files_byte_for_byte(cli, tmp_path):
    plan = dict(PLAN, record={"every": 2000, "agents": True})
    store = tmp_path / "recorded.sqlite"
    morvale.experiment(plan, store=store, jobs=2)
    tables = {"csv": "runs.csv", "summary_csv": "summary.csv", "series_csv": "series.csv",
              "agents_csv": "agents.csv", "plot": "efficiency.png",
              "series_plot": "series.png"}
    (tmp_path / "cli").mkdir()
    (tmp_path / "python").mkdir()
    cli("export", store, *[argument for option, name in tables.items()
                           for argument in (f"--{option.replace('_', '-')}",
                                            tmp_path / "cli" / name)])
    morvale.export(store, **{option: tmp_path / "python" / name
                             for option, name in tables.items()})
    written = sorted(path.name for path in (tmp_path / "cli").iterdir())
    assert len(written) == 10  # six exports, four tables' .meta.json
    assert sorted(path.name for path in (tmp_path / "python").iterdir()) == written
    for name in written:
        assert (tmp_path / "python" / name).read_bytes() == \
            (tmp_path / "cli" / name).read_bytes(), name


def test_export_of_series_a_store_does_not_keep_says_so(tmp_path):
    store = tmp_path / "plain.sqlite"
    morvale.experiment(PLAN, store=store, jobs=1)
    with pytest.raises(ValueError, match=r"\[record\]"):
        morvale.export(store, series_csv=tmp_path / "series.csv")
    assert not (tmp_path / "series.csv").exists()
    morvale.export(store)  # nothing asked, nothing written
    assert sorted(path.name for path in tmp_path.iterdir()) == ["plain.sqlite"]


FIGURES = [f"{outcome}_{figure}" for outcome in ("efficiency", "survival")
           for figure in ("mean", "sd", "ci_low", "ci_high")]
PICTURES = {season: str for season in ("fall", "winter", "spring", "summer")}
# Each table as the module reads it from the store, the command line's option that exports it,
# and how pandas reads that export.
TABLES = {
    "runs": (lambda store: morvale.experiment(RECORDING, store=store), "--csv",
             dict(keep_default_na=False)),
    "summary": (morvale.summary, "--summary-csv",
                dict(keep_default_na=False, na_values={column: [""] for column in FIGURES})),
    "series": (morvale.experiment_series, "--series-csv",
               dict(dtype=PICTURES, keep_default_na=False, na_values=[""])),
    "agents": (morvale.experiment_agents, "--agents-csv",
               dict(dtype=PICTURES, keep_default_na=False, na_values=[""])),
}
# Capped and ended runs, seasons and none, agents that died and agents that lived.
RECORDING = {"experiment": {"seed": 3, "replicates": 2, "max_iterations": 3000},
             "factors": {"landscape": ["cone", "fall"], "ration": [1, 30], "population": 5},
             "record": {"every": 700, "agents": True}}


# experiment() would run what an emptied store lacks, so its runs are read from a full one only.
CASES = {f"{name}{' of no runs yet' if emptied else ''}": (*table, emptied)
         for name, table in TABLES.items() for emptied in (False, True)
         if not (emptied and name == "runs")}


@pytest.mark.parametrize("read, option, read_csv, emptied", CASES.values(), ids=CASES.keys())
def test_tables_read_from_the_store_are_the_frames_of_the_exports(cli, tmp_path, read, option,
                                                                 read_csv, emptied):
    store = tmp_path / "recorded.sqlite"
    morvale.experiment(RECORDING, store=store, jobs=2)
    if emptied:  # as a store is before its first commit
        db = sqlite3.connect(store)
        for table in ("runs", "series", "agents"):
            db.execute(f"DELETE FROM {table}")
        db.commit()
        db.close()
    frame = read(store)
    cli("export", store, option, tmp_path / "table.csv")
    expected = pandas.read_csv(tmp_path / "table.csv", **read_csv)
    if option == "--csv":
        frame, expected = frame.drop(columns=VARYING), expected.drop(columns=VARYING)
    # The export rounds reals to ten significant digits; the store keeps them whole.
    pandas.testing.assert_frame_equal(frame, expected, rtol=1e-9)
    assert len(frame) == 0 if emptied else len(frame) > 0


def test_a_store_without_series_says_so(tmp_path):
    store = tmp_path / "plain.sqlite"
    morvale.experiment(PLAN, store=store, jobs=1)
    with pytest.raises(ValueError, match=r"\[record\]"):
        morvale.experiment_series(store)


def test_a_stored_experiment_resumes_and_fresh_starts_anew(tmp_path):
    store = tmp_path / "runs.sqlite"
    first = morvale.experiment(PLAN, store=store, jobs=2)
    # Nothing is computed again: even the stored wall-clock times come back unchanged.
    pandas.testing.assert_frame_equal(morvale.experiment(PLAN, store=store), first)
    with pytest.warns(UserWarning, match="the old store is now"):
        again = morvale.experiment(PLAN, store=store, fresh=True)
    assert len(list(tmp_path.glob("runs.sqlite.old-*"))) == 1
    pandas.testing.assert_frame_equal(again.drop(columns=VARYING), first.drop(columns=VARYING))


def test_a_dict_plan_without_a_store_leaves_nothing_behind(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    assert len(morvale.experiment(PLAN)) == 12
    assert list(tmp_path.iterdir()) == []


def test_errors_carry_the_command_lines_message(cli, tmp_path):
    bad = tmp_path / "bad.json"
    bad.write_text(json.dumps({**PLAN, "factors": {**PLAN["factors"], "ration": 101}}))
    missing = tmp_path / "missing.toml"
    for plan, error in ((bad, ValueError), (missing, OSError)):
        with pytest.raises(error) as raised:
            morvale.experiment(plan)
        failed = cli("experiment", plan, "--quiet", check=False)
        assert failed.returncode != 0
        assert failed.stderr.strip() == f"morvale-cli: {raised.value}"
    other = dict(PLAN, experiment={**PLAN["experiment"], "seed": 5})
    morvale.experiment(PLAN, store=tmp_path / "store.sqlite")
    with pytest.raises(OSError, match="store.sqlite"):
        morvale.experiment(other, store=tmp_path / "store.sqlite")


def test_a_shard_runs_its_slice_into_its_own_store_as_on_the_command_line(cli, plan_file,
                                                                            tmp_path):
    csv = tmp_path / "cli.csv"
    cli("experiment", plan_file, "--shard", "2/3", "--store", tmp_path / "cli.sqlite", "--quiet",
        "--csv", csv)
    runs = morvale.experiment(plan_file, jobs=2, shard="2/3")
    assert (tmp_path / "plan-shard-2-of-3.sqlite").exists()
    assert 0 < len(runs) < 12
    pandas.testing.assert_frame_equal(runs.drop(columns=VARYING),
                                      pandas.read_csv(csv, keep_default_na=False)
                                      .drop(columns=VARYING))
    # The shard's store is refused for another slice and for the whole plan, as by the command
    # line, and a shard that is not one is refused with the command line's words.
    for shard in ("3/3", None):
        with pytest.raises(OSError, match="shard 2/3"):
            morvale.experiment(plan_file, store=tmp_path / "plan-shard-2-of-3.sqlite",
                               shard=shard)
    with pytest.raises(ValueError) as raised:
        morvale.experiment(plan_file, shard="4/3")
    failed = cli("experiment", plan_file, "--shard", "4/3", check=False)
    assert failed.stderr.strip() == f"morvale-cli: {raised.value}"
    with pytest.raises(TypeError, match="shard"):
        morvale.experiment(plan_file, shard=2)


def test_ctrl_c_keeps_the_finished_runs(cli, tmp_path):
    long_plan = {"experiment": {"seed": 1, "replicates": 400, "max_iterations": 100000},
                 "factors": {"landscape": "cone", "ration": {"from": 1, "to": 3, "step": 1}}}
    # With a bar on, Ctrl-C may land in the bar's own Python code as well as in the engine.
    for progress in (False, True):
        store = tmp_path / f"long-{progress}.sqlite"
        output = interrupt(f"morvale.experiment({long_plan!r}, store={str(store)!r}, jobs=2, "
                           f"progress={progress})", ready=committed(store))
        assert output.startswith("interrupted"), (progress, output)
        csv = tmp_path / "kept.csv"
        cli("export", store, "--csv", csv)
        kept = len(pandas.read_csv(csv))
        assert 0 < kept < 3 * 400, progress  # some runs, not all of them


def test_the_summary_counts_capped_runs_apart_as_the_command_line_does(cli, tmp_path):
    # At ration 1 the Cone's runs last some 170,000 iterations: all are capped at 5,000. At
    # ration 20 they end within a few hundred.
    plan = {"experiment": {"seed": 1, "replicates": 2, "max_iterations": 5000},
            "factors": {"landscape": "cone", "ration": [1, 20]}}
    store = tmp_path / "capped.sqlite"
    morvale.experiment(plan, store=store, jobs=2)
    summary = morvale.summary(store)
    csv = tmp_path / "summary.csv"
    cli("export", store, "--summary-csv", csv)
    figures = [f"{outcome}_{figure}" for outcome in ("efficiency", "survival")
               for figure in ("mean", "sd", "ci_low", "ci_high")]
    pandas.testing.assert_frame_equal(summary, pandas.read_csv(
        csv, keep_default_na=False, na_values={column: [""] for column in figures}))
    assert summary.columns[-1] == "n_capped"
    capped, ended = summary.iloc[0], summary.iloc[1]
    assert (capped["ration"], capped["n"], capped["n_capped"]) == (1, 0, 2)
    assert summary.loc[0, figures].isna().all()
    assert summary.loc[1, figures].notna().all() and summary["fall"].tolist() == ["", ""]
    assert (ended["ration"], ended["n"], ended["n_capped"]) == (20, 2, 0)
    assert 0 <= ended["efficiency_ci_low"] <= ended["efficiency_mean"]
    with pytest.raises(OSError, match="no such file"):
        morvale.summary(tmp_path / "missing.sqlite")


SMALL = {"experiment": {"seed": 1, "max_iterations": 50},
         "factors": {"landscape": "cone", "ration": [10, 20]}}


def _changed_sqlite_file(path, sql):
    db = sqlite3.connect(path)  # closed here: an open connection would hold the store's lock
    db.execute(sql)
    db.commit()
    db.close()
    return path


def _changed_store(tmp_path, sql):
    path = tmp_path / "ours.sqlite"
    morvale.experiment(SMALL, store=path, jobs=1)
    return _changed_sqlite_file(path, sql)


def _foreign_store(tmp_path):
    return _changed_sqlite_file(tmp_path / "notes.sqlite", "CREATE TABLE notes (text TEXT)")


def _folder(tmp_path):
    (tmp_path / "folder.sqlite").mkdir()
    return tmp_path / "folder.sqlite"


def _empty_file(tmp_path):
    (tmp_path / "empty.sqlite").write_bytes(b"")
    return tmp_path / "empty.sqlite"


# Read-only files do not stop root, as CI runs; a device and a folder stop everyone.
HOSTILE_STORES = {
    "someone else's SQLite file": (_foreign_store, "is not a run store of morvale-cli"),
    "ours without the efficiency column": (
        lambda tmp_path: _changed_store(tmp_path, "ALTER TABLE runs DROP COLUMN efficiency"),
        "has no column 'efficiency'"),
    "ours from a newer layout": (
        lambda tmp_path: _changed_store(tmp_path, "PRAGMA user_version = 2"),
        "made by a newer morvale-cli"),
    "a folder": (_folder, "it is a folder"),
    "a device": (lambda tmp_path: "/dev/full", "it is not a regular file"),
}


def test_an_empty_store_file_is_made_into_a_store_and_has_nothing_to_export(cli, tmp_path):
    # An experiment killed between creating its store and the first commit leaves it empty.
    store = _empty_file(tmp_path)
    failed = cli("export", store, "--csv", tmp_path / "runs.csv", check=False)
    assert failed.returncode == 2, failed.stderr
    assert "the file is empty" in failed.stderr
    assert not (tmp_path / "runs.csv").exists()
    runs = morvale.experiment(SMALL, store=store)
    cli("export", store, "--csv", tmp_path / "runs.csv")
    assert len(pandas.read_csv(tmp_path / "runs.csv")) == len(runs) > 0


@pytest.mark.parametrize("make, problem", HOSTILE_STORES.values(), ids=HOSTILE_STORES.keys())
def test_a_hostile_store_is_refused_as_on_the_command_line(cli, tmp_path, make, problem):
    store = make(tmp_path)
    plan = tmp_path / "small.json"
    plan.write_text(json.dumps(SMALL))
    with pytest.raises(OSError, match=problem) as raised:
        morvale.experiment(SMALL, store=store)
    for arguments in (("experiment", plan, "--store", store, "--quiet"),
                      ("export", store, "--csv", tmp_path / "runs.csv")):
        failed = cli(*arguments, check=False)
        assert failed.returncode == 2, failed.stderr
        assert problem in failed.stderr
    assert not (tmp_path / "runs.csv").exists()
    resumed = cli("experiment", plan, "--store", store, "--quiet", check=False)
    assert resumed.stderr.strip() == f"morvale-cli: {raised.value}"
