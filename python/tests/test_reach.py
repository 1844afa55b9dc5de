"""The command line's reach from Python: a plan's points, merging shards' stores, and the
program's pictures, each the same data as the command writes."""

import io

import pandas
import pytest

import morvale

PLAN = {"experiment": {"seed": 6, "replicates": 3, "max_iterations": 60000},
        "factors": {"landscape": ["cone", "funnel"], "move": ["maximum-food", "random"],
                    "ration": {"from": 3, "to": 9, "step": 3}}}


@pytest.fixture
def plan_file(tmp_path):
    path = tmp_path / "plan.json"
    path.write_text(pandas.io.json.dumps(PLAN))
    return path


def test_plan_points_are_the_listed_points_and_the_ones_that_run(cli, plan_file):
    points = morvale.plan_points(plan_file)
    listed = cli("experiment", plan_file, "--list-points").stdout
    pandas.testing.assert_frame_equal(points, pandas.read_csv(io.StringIO(listed),
                                                              keep_default_na=False))
    assert len(points) == 2 * 2 * 3
    pandas.testing.assert_frame_equal(morvale.plan_points(PLAN), points)
    ran = morvale.experiment(PLAN, jobs=2)
    factors = list(points.columns)
    pandas.testing.assert_frame_equal(
        ran[factors].drop_duplicates().reset_index(drop=True), points)


def test_merging_shards_gives_the_command_lines_store(cli, plan_file, tmp_path):
    shards = [tmp_path / f"plan-shard-{index}-of-3.sqlite" for index in (1, 2, 3)]
    for index, store in enumerate(shards[:2], start=1):
        morvale.experiment(plan_file, shard=f"{index}/3", jobs=2, progress=False)
    partial = morvale.merge(tmp_path / "partial.sqlite", shards[:2])
    assert partial["missing"] > 0 and partial["merged"] + partial["missing"] == 36
    assert [slice["shard"] for slice in partial["missing_shards"]] == ["3/3"]
    morvale.experiment(plan_file, shard="3/3", jobs=2, progress=False)
    report = morvale.merge(tmp_path / "python.sqlite", shards)
    assert (report["total"], report["merged"], report["missing"]) == (36, 36, 0)
    cli("merge", tmp_path / "cli.sqlite", *shards)
    for store in ("python", "cli"):
        cli("export", tmp_path / f"{store}.sqlite", "--csv", tmp_path / f"{store}.csv")
    assert (tmp_path / "python.csv").read_bytes() == (tmp_path / "cli.csv").read_bytes()
    with pytest.raises(OSError):
        morvale.merge(tmp_path / "never.sqlite", [tmp_path / "missing.sqlite"])


def test_pictures_are_the_command_lines_pngs(cli, tmp_path):
    grid = morvale.landscape("incline", seed=5)
    picture = morvale.grid_picture(grid, title="incline")
    cli("landscape", "--landscape", "incline", "--seed", 5, "--plot", tmp_path / "cli.png")
    # The command line titles a landscape by its name: with that title, the same PNG.
    assert picture._repr_png_() == (tmp_path / "cli.png").read_bytes()
    store = tmp_path / "plan.sqlite"
    morvale.experiment(PLAN, store=store, jobs=2)
    cli("export", store, "--plot", tmp_path / "efficiency.png")
    assert morvale.plot(store).png == (tmp_path / "efficiency.png").read_bytes()
    for independent in (False, True):
        sweep = morvale.sweep(landscape="cone", increment=1, seed=2, independent=independent,
                              jobs=2)
        plotted = tmp_path / f"sweep-{independent}.png"
        cli("sweep", "--landscape", "cone", "--increment", 1, "--seed", 2, "--jobs", 2,
            *(["--independent"] if independent else []), "--plot", plotted)
        assert sweep._repr_png_() == sweep.picture().png == plotted.read_bytes(), independent
    picture.save(tmp_path / "saved.png")
    assert (tmp_path / "saved.png").read_bytes() == picture.png
    with pytest.raises(ValueError, match="400 x 400"):
        morvale.grid_picture(grid[:10])
    with pytest.raises(ValueError, match="kind must be"):
        morvale.plot(store, kind="histogram")
