"""progress=: the driver's own numbers reach a bar or the caller's function, and a function that
raises stops the work as Ctrl-C does, the finished runs kept."""

import pytest

import morvale

PLAN = {"experiment": {"seed": 2, "replicates": 30, "max_iterations": 60000},
        "factors": {"landscape": ["cone", "funnel"], "ration": {"from": 4, "to": 12, "step": 4}}}
RUNS = 2 * 3 * 30
# Ration 1 on the Cone lasts beyond the bound: 1,200 runs of 100,000 iterations take seconds.
LONG_PLAN = {"experiment": {"seed": 1, "replicates": 400, "max_iterations": 100000},
             "factors": {"landscape": "cone", "ration": {"from": 1, "to": 3, "step": 1}}}


def test_an_experiments_reports_count_its_runs_and_a_resumed_store_computes_none(tmp_path):
    store = tmp_path / "plan.sqlite"
    reports = []
    runs = morvale.experiment(PLAN, store=store, jobs=2, progress=reports.append)
    done = [report["done"] for report in reports]
    assert done == sorted(done) and done[-1] == RUNS == len(runs)
    last = reports[-1]
    assert (last["total"], last["unit"], last["runs"], last["failed"]) == (RUNS, "runs", RUNS, 0)
    assert last["rate"] > 0 and last["seconds_left"] == 0 and last["elapsed"] > 0
    resumed = []
    morvale.experiment(PLAN, store=store, progress=resumed.append)
    # Every run was found in the store: none computed, so no rate and no time left to tell.
    assert resumed[-1]["done"] == RUNS
    assert (resumed[-1]["rate"], resumed[-1]["seconds_left"]) == (0, None)


def test_a_sweeps_reports_count_rations_and_its_runs():
    for independent in (False, True):
        reports = []
        sweep = morvale.sweep(landscape="cone", seed=3, independent=independent, jobs=2,
                              progress=reports.append)
        last = reports[-1]
        assert (last["done"], last["total"], last["unit"]) == (100, 100, "rations"), independent
        assert last["runs"] == len(sweep.runs)


def test_a_bar_shows_runs_rate_and_time_left_and_nothing_shows_unasked(capsys, tmp_path):
    morvale.experiment(PLAN, store=tmp_path / "bar.sqlite", jobs=2, progress=True)
    bar = capsys.readouterr().err
    assert f"{RUNS}/{RUNS} runs" in bar and "runs/s" in bar and "left 0:00" in bar
    for progress in (False, None):  # None: pytest is no interactive session
        morvale.experiment(PLAN, store=tmp_path / f"{progress}.sqlite", progress=progress)
        assert capsys.readouterr().err == ""


def test_a_progress_function_that_raises_stops_the_work_and_keeps_the_finished_runs(tmp_path):
    store = tmp_path / "long.sqlite"

    def stop(report):
        if report["done"] > 0:
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        morvale.experiment(LONG_PLAN, store=store, jobs=2, progress=stop)
    stored = int(morvale.summary(store)[["n", "failed", "n_capped"]].to_numpy().sum())
    assert 0 < stored < 3 * 400
    assert len(morvale.experiment(LONG_PLAN, store=store, jobs=2, progress=False)) == 3 * 400


def test_progress_must_be_a_bool_none_or_a_callable(tmp_path):
    for wrong in (5, "yes"):
        with pytest.raises(TypeError, match="progress must be"):
            morvale.experiment(PLAN, store=tmp_path / "never.sqlite", progress=wrong)
        with pytest.raises(TypeError, match="progress must be"):
            morvale.sweep(landscape="cone", seed=1, progress=wrong)
    assert not (tmp_path / "never.sqlite").exists()
