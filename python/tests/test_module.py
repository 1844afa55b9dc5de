"""The module against the command line: same numbers, same indexing, same errors."""

import ast
import pathlib
import re
import subprocess
import sys

import numpy
import pandas
import pytest

import morvale
from conftest import read_grid

RUNS = {
    "cone, maximum food": dict(landscape="cone", move="maximum-food", ration=1, seed=1),
    "patches, random walk": dict(landscape="patches", move="random", ration=5, population=20,
                                 patches=3, width=20, seed=7),
    "by index, stopped early": dict(landscape=4, move=5, ration=2, seed=11, max_iterations=40),
    "noisy sine, empty society": dict(landscape="noisy-sine", move="converge", population=0,
                                      seed=3),
    "move left to its default": dict(landscape="sine", ration=4, population=3, seed=2),
}


def cli_arguments(arguments):
    """The command line's spelling of the module's keyword arguments."""
    return [item for key, value in arguments.items()
            for item in (f"--{key.replace('_', '-')}", value)]


@pytest.mark.parametrize("arguments", RUNS.values(), ids=RUNS.keys())
def test_run_gives_the_command_lines_numbers(cli_json, arguments):
    assert morvale.run(**arguments) == cli_json("run", *cli_arguments(arguments))


GRIDS = {
    # An incline rises along one axis only, so a transposed array would differ.
    "landscape": ("landscape", dict(seed=5), lambda: morvale.landscape("incline", seed=5)),
    "final grid of a run": (
        "run", dict(move="maximum-food", ration=3, seed=5),
        lambda: morvale.run(landscape="incline", move="maximum-food", ration=3, seed=5,
                            grid=True)["grid"]),
}


@pytest.mark.parametrize("command, arguments, grid", GRIDS.values(), ids=GRIDS.keys())
def test_grids_are_indexed_x_y_like_the_grid_files(cli, tmp_path, command, arguments, grid):
    saved = tmp_path / "grid.txt"
    cli(command, "--landscape", "incline", *cli_arguments(arguments), "--save-resource", saved)
    array = grid()
    assert array.shape == (400, 400) and array.dtype == numpy.int32
    assert not (array == array[0, 0]).all()
    numpy.testing.assert_array_equal(array, numpy.array(read_grid(saved)))


@pytest.mark.parametrize("independent", [False, True], ids=["sequential", "independent"])
def test_sweep_gives_the_command_lines_histogram_and_runs(cli, cli_json, tmp_path, independent):
    csv = tmp_path / "runs.csv"
    flags = ["--independent", "--jobs", 2] if independent else []
    expected = cli_json("sweep", "--landscape", "cone", "--move", "maximum-food", "--increment",
                        1, "--seed", 9, "--runs-csv", csv, *flags)
    sweep = morvale.sweep(landscape="cone", move="maximum-food", increment=1, seed=9,
                          independent=independent, jobs=2 if independent else None)
    numpy.testing.assert_array_equal(sweep.histogram, numpy.array(expected["histogram"]))
    assert (sweep.kind, sweep.seed, sweep.increment, len(sweep.runs)) == (
        expected["kind"], expected["seed"], expected["increment"], expected["runs"])
    pandas.testing.assert_frame_equal(
        sweep.runs, pandas.read_csv(csv, keep_default_na=False, dtype={"error": str}),
        check_dtype=False)


ERRORS = {
    "unknown landscape": (ValueError, dict(landscape="mountain"), ["--landscape", "mountain"]),
    "unknown move rule": (ValueError, dict(move="fly"), ["--move", "fly"]),
    "landscape index out of range": (ValueError, dict(landscape=15), ["--landscape", 15]),
    "patches of none": (ValueError, dict(landscape="patches", patches=0),
                        ["--landscape", "patches", "--patches", 0]),
    "not a picture": (OSError, dict(landscape="winter", pictures={"winter": __file__}),
                      ["--landscape", "winter", "--winter", __file__]),
    "missing picture": (OSError, dict(landscape="fall", pictures={"fall": "/nonexistent.bmp"}),
                        None),
}


@pytest.mark.parametrize("error, arguments, cli_arguments", ERRORS.values(), ids=ERRORS.keys())
def test_errors_carry_the_command_lines_message(cli, error, arguments, cli_arguments):
    with pytest.raises(error) as raised:
        morvale.run(**{"landscape": "cone", "move": "stay-put", **arguments})
    if cli_arguments is not None:
        failed = cli("run", *cli_arguments, check=False)
        assert failed.returncode != 0
        assert failed.stderr.strip() == f"morvale-cli: {raised.value}"
    else:  # the command line's own check of the path words it differently
        assert "/nonexistent.bmp" in str(raised.value)


@pytest.mark.parametrize("call, message", [
    (lambda: morvale.run(landscape="cone", move=0, population=51), "population must be from 0"),
    (lambda: morvale.sweep(landscape="cone", move=0, population=-1), "population must be from 0"),
    (lambda: morvale.sweep(landscape="cone", move=0, independent=True, jobs=0), "jobs must be"),
    (lambda: morvale.run(landscape="cone", move=0, max_iterations=-1), "must not be negative"),
    (lambda: morvale.landscape("cone", pictures={"autumn": "a.bmp"}), "unknown season"),
], ids=["run population", "sweep population", "jobs", "max iterations", "season"])
def test_bad_values_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


REFUSED = {
    "run population": (morvale.run, dict(population=51), ["run", "--population", 51]),
    "sweep population": (morvale.sweep, dict(population=-1), ["sweep", "--population", -1]),
    "jobs": (morvale.sweep, dict(independent=True, jobs=0),
             ["sweep", "--independent", "--jobs", 0]),
    "max iterations": (morvale.run, dict(max_iterations=-1), ["run", "--max-iterations", -1]),
    "max iterations past the plan's last": (morvale.run, dict(max_iterations=2**31 - 1),
                                            ["run", "--max-iterations", 2**31 - 1]),
}


@pytest.mark.parametrize("call, arguments, cli_arguments", REFUSED.values(), ids=REFUSED.keys())
def test_what_python_refuses_the_command_line_refuses(cli, call, arguments, cli_arguments):
    with pytest.raises(ValueError):
        call(landscape="cone", **arguments)
    failed = cli(*cli_arguments, "--landscape", "cone", check=False)
    assert failed.returncode == 2, failed.stderr


def test_independent_sweep_rows_are_repeated_by_run():
    settings = dict(landscape="noisy-sine", move="random", population=2)
    sweep = morvale.sweep(**settings, increment=1, seed=9, independent=True, jobs=2)
    figures = ["seed", "efficiency", "iterations", "begin_food", "present_food",
               "mean_survival", "stddev_survival"]
    # run() takes its ration through the window's ration bar, which ends at 30.
    for _, row in sweep.runs.iloc[[0, 1, 14, 29]].iterrows():
        single = morvale.run(**settings, ration=int(row["ration"]), seed=int(row["seed"]))
        assert [single[key] for key in figures] == [int(row[key]) for key in figures]


def test_names_are_the_command_lines(cli):
    listed = cli("run", "--help").stdout
    for name in morvale.LANDSCAPES + morvale.MOVES:
        assert re.search(rf"\b{re.escape(name)}\b", listed), name
    assert len(morvale.LANDSCAPES) == 15 and len(morvale.MOVES) == 8


def test_the_stub_names_every_parameter_of_the_module():
    stub = ast.parse((pathlib.Path(__file__).parents[1] / "morvale.pyi").read_text())
    functions = {node.name: node for node in stub.body if isinstance(node, ast.FunctionDef)}
    assert set(functions) == {"landscape", "run", "sweep", "experiment", "summary", "analyse",
                              "experiment_series", "experiment_agents", "export",
                              "search_evaluations", "search_best"}
    for name, node in functions.items():
        signature = getattr(morvale, name).__doc__.splitlines()[0]
        in_module = re.findall(r"(\w+):", signature[signature.index("("):])
        in_stub = [a.arg for a in node.args.posonlyargs + node.args.args + node.args.kwonlyargs]
        assert in_module == in_stub, name


def test_the_example_draws_its_plot(tmp_path):
    example = pathlib.Path(__file__).parents[2] / "examples/efficiency_by_ration.py"
    plot = tmp_path / "plot.png"
    subprocess.run([sys.executable, example, plot], check=True, capture_output=True)
    assert plot.read_bytes().startswith(b"\x89PNG")


def test_without_pandas_the_runs_are_a_list_of_dicts():
    script = ("import sys; sys.modules['pandas'] = None\n"
              "import morvale\n"
              "runs = morvale.sweep(landscape='zero', move='stay-put', increment=1, seed=3).runs\n"
              "assert isinstance(runs, list) and len(runs) == 100, runs\n"
              "assert runs[0]['ration'] == 1 and runs[0]['efficiency'] == 0, runs[0]\n")
    subprocess.run([sys.executable, "-c", script], check=True)


def test_season_pictures_reach_their_own_season(cli, tmp_path):
    picture = tmp_path / "field.ppm"
    red = (numpy.arange(400 * 400).reshape(400, 400) * 7 % 256).astype(numpy.uint8)
    pixels = numpy.stack([red, red // 2, red // 3], axis=-1)
    picture.write_bytes(b"P6 400 400 255\n" + pixels.tobytes())
    saved = tmp_path / "grid.txt"
    cli("landscape", "--landscape", "spring", "--spring", picture, "--save-resource", saved)
    array = morvale.landscape("spring", pictures={"spring": picture})
    assert array.any()
    numpy.testing.assert_array_equal(array, numpy.array(read_grid(saved)))
    assert not morvale.landscape("spring", pictures={"winter": picture}).any()


def test_run_series_and_agents_are_the_command_lines_tables(cli, tmp_path):
    arguments = dict(landscape="sine", ration=3, population=12, seed=7)
    series_csv, agents_csv = tmp_path / "series.csv", tmp_path / "agents.csv"
    cli("run", *cli_arguments(arguments), "--series-csv", series_csv, "--every", 700,
        "--agents-csv", agents_csv)
    result = morvale.run(**arguments, every=700, agents=True)
    # The CSV leaves a landscape's missing season empty; the frame holds None.
    assert result["series"]["season"].isna().all()
    pandas.testing.assert_frame_equal(result["series"].drop(columns="season"),
                                      pandas.read_csv(series_csv).drop(columns="season"),
                                      check_dtype=False)
    pandas.testing.assert_frame_equal(result["agents"], pandas.read_csv(agents_csv),
                                      check_dtype=False)
    assert result["series"]["iteration"].iloc[-1] == result["iterations"]
    without = morvale.run(**arguments)
    assert {key: result[key] for key in without} == without
    assert "series" not in without and "agents" not in without
