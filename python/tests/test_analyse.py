"""analyse(): the command line's sensitivity table of a store, as a DataFrame."""

import math

import pandas
import pytest

import morvale

SOBOL = {
    "experiment": {"seed": 9, "max_iterations": 150},
    "factors": {"landscape": "cone", "ration": {"from": 1, "to": 12},
                "population": {"from": 2, "to": 12}},
    "design": {"kind": "sobol", "samples": 8},
}


def test_analyse_gives_the_command_lines_table(cli, tmp_path):
    store = tmp_path / "sobol.sqlite"
    morvale.experiment(SOBOL, store=store, jobs=2)
    csv = tmp_path / "analysis.csv"
    cli("analyse", store, "--outcome", "present_food", "--csv", csv)
    table = morvale.analyse(store, "present_food")  # short runs: efficiency rounds to 0
    assert table.attrs["design"] == "sobol"
    assert list(table["measure"]) == ["first_order"] * 2 + ["total"] * 2
    assert list(table["factor"]) == ["population", "ration"] * 2
    expected = pandas.read_csv(csv, keep_default_na=False)
    for column in ["estimate", "low", "high"]:
        for mine, theirs in zip(table[column], expected[column]):
            assert math.isclose(mine, float(theirs), rel_tol=1e-9, abs_tol=1e-12)
    assert (table["low"] <= table["estimate"] + 1e-12).all()
    with pytest.raises(ValueError, match="'error' is no numeric outcome"):
        morvale.analyse(store, "error")
