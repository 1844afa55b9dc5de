"""A search plan from Python: experiment() runs it as the command line does, and its
evaluations and best are the frames of the command line's exports."""

import pandas
import pytest

import morvale

SEARCH = {
    "experiment": {"seed": 11, "max_iterations": 20000},
    "factors": {"landscape": "cone", "ration": {"from": 1, "to": 20},
                "population": {"from": 1, "to": 50}},
    "search": {"maximise": "efficiency", "minimise": "iterations", "evaluations": 32,
               "generation_size": 16, "replicates": 2, "recheck": 3, "recheck_replicates": 3,
               "seed": 4},
}
PICTURES = {season: str for season in ("fall", "winter", "spring", "summer")}


def test_a_search_runs_from_python_as_on_the_command_line(cli, tmp_path):
    store = tmp_path / "search.sqlite"
    runs = morvale.experiment(SEARCH, store=store, jobs=2)
    # Every run the search made: its replicates of each distinct candidate and the re-check's.
    evaluations = morvale.search_evaluations(store)
    assert len(evaluations) == 32
    assert len(runs) == 2 * evaluations["point"].nunique() + 3 * 3
    for read, option in ((morvale.search_evaluations, "--evaluations-csv"),
                         (morvale.search_best, "--best-csv")):
        cli("export", store, option, tmp_path / "table.csv")
        expected = pandas.read_csv(tmp_path / "table.csv", dtype=PICTURES,
                                   keep_default_na=False, na_values=[""])
        pandas.testing.assert_frame_equal(read(store), expected, rtol=1e-9)


def test_export_writes_the_command_lines_search_files_byte_for_byte(cli, tmp_path):
    store = tmp_path / "search.sqlite"
    morvale.experiment(SEARCH, store=store, jobs=1)
    files = {"evaluations_csv": "evaluations.csv", "best_csv": "best.csv",
             "convergence_plot": "convergence.png", "front_plot": "front.svg"}
    (tmp_path / "cli").mkdir()
    (tmp_path / "python").mkdir()
    cli("export", store, *[argument for option, name in files.items()
                           for argument in (f"--{option.replace('_', '-')}",
                                            tmp_path / "cli" / name)])
    morvale.export(store, **{option: tmp_path / "python" / name
                             for option, name in files.items()})
    written = sorted(path.name for path in (tmp_path / "cli").iterdir())
    assert set(files.values()) <= set(written)
    assert sorted(path.name for path in (tmp_path / "python").iterdir()) == written
    for name in written:
        assert (tmp_path / "python" / name).read_bytes() == \
            (tmp_path / "cli" / name).read_bytes(), name


def test_a_store_of_no_search_says_so(tmp_path):
    store = tmp_path / "plain.sqlite"
    morvale.experiment({"factors": {"ration": [20, 40]}, "experiment": {"max_iterations": 3000}},
                       store=store)
    with pytest.raises(ValueError, match="holds no search"):
        morvale.search_evaluations(store)
