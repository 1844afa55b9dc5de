"""The module under bad input: each wrong type raises TypeError, each bad value (NaN, infinities,
ints beyond what the engine takes, junk inside a plan) ValueError, Ctrl-C KeyboardInterrupt, and
none of them leaves a store or a table half written."""

import math
import os
import pathlib

import pandas
import pytest

import morvale
from conftest import committed, interrupt

PLAN = {"experiment": {"seed": 4, "replicates": 1, "max_iterations": 50},
        "factors": {"landscape": "cone", "move": "maximum-food", "ration": 5}}
RUN = dict(landscape="cone", move="maximum-food", max_iterations=10)
VARYING = ["wall_seconds"]  # the only column that depends on the machine


def plan_with(table, key, value):
    return {**PLAN, table: {**PLAN[table], key: value}}


def nested(depth):
    value = 5
    for _ in range(depth):
        value = [value]
    return value


def containing_itself():
    plan = {"experiment": {}, "factors": {}}
    plan["factors"]["landscape"] = plan
    return plan


def case(call, error, match, name):
    return pytest.param(call, error, match, id=name)


# Each call gets the store path it must leave untouched.
CASES = [
    # Wrong types: TypeError.
    case(lambda store: morvale.experiment(None, store=store), TypeError, "NoneType", "plan None"),
    case(lambda store: morvale.experiment(42, store=store), TypeError, "int", "plan an int"),
    case(lambda store: morvale.experiment(PLAN, store=42), TypeError, "int", "store an int"),
    case(lambda store: morvale.experiment(PLAN, store=store, jobs="2"), TypeError, "jobs",
         "jobs a str"),
    case(lambda store: morvale.experiment(PLAN, store=store, jobs=2.0), TypeError, "jobs",
         "jobs a float"),
    case(lambda store: morvale.experiment(PLAN, store=store, jobs=True), TypeError,
         "jobs must be an int, not bool", "jobs True"),
    case(lambda store: morvale.experiment(PLAN, store=store, fresh=None), TypeError, "fresh",
         "fresh None"),
    case(lambda store: morvale.experiment(PLAN, store=store, fresh="no"), TypeError, "fresh",
         "fresh a str"),
    case(lambda store: morvale.experiment({**PLAN, 1: 2}, store=store), TypeError,
         "the key 1 is not a str", "plan key an int"),
    case(lambda store: morvale.experiment({**PLAN, None: 2}, store=store), TypeError,
         "the key None is not a str", "plan key None"),
    case(lambda store: morvale.experiment(plan_with("factors", 7, 2), store=store), TypeError,
         "factors: the key 7 is not a str", "factor key an int"),
    case(lambda store: morvale.experiment({**PLAN, (1, 2): 2}, store=store), TypeError,
         r"the key \(1, 2\) is not a str", "plan key a tuple"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", {1, 2}), store=store),
         TypeError, "factors.ration: a set is not a plan value", "factor a set"),
    case(lambda store: morvale.experiment(plan_with("factors", "landscape", b"cone"),
                                          store=store),
         TypeError, "factors.landscape: a bytes is not a plan value", "factor bytes"),
    case(lambda store: morvale.run(**{**RUN, "ration": 2.0}), TypeError, "ration", "ration a float"),
    case(lambda store: morvale.run(**{**RUN, "ration": math.nan}), TypeError, "ration",
         "ration NaN"),
    case(lambda store: morvale.run(**{**RUN, "ration": None}), TypeError, "ration", "ration None"),
    case(lambda store: morvale.run(**{**RUN, "population": True}), TypeError,
         "population must be an int, not bool", "population True"),
    case(lambda store: morvale.run(**{**RUN, "landscape": None}), TypeError, "landscape",
         "landscape None"),
    case(lambda store: morvale.run(**{**RUN, "move": math.inf}), TypeError, "move",
         "move infinity"),
    case(lambda store: morvale.run(**{**RUN, "grid": "no"}), TypeError, "grid", "grid a str"),
    case(lambda store: morvale.run(**{**RUN, "pictures": ["field.bmp"]}), TypeError, "pictures",
         "pictures a list"),
    case(lambda store: morvale.sweep(landscape="cone", move="random", independent=None),
         TypeError, "independent", "independent None"),
    case(lambda store: morvale.landscape("cone", seed="7"), TypeError, "seed", "seed a str"),
    # Bad values: ValueError, naming what is wrong.
    case(lambda store: morvale.experiment(plan_with("factors", "ration", math.nan), store=store),
         ValueError, "factors.ration: nan is not a number a plan can hold", "factor NaN"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", -math.inf),
                                          store=store),
         ValueError, "factors.ration: -inf is not a number", "factor minus infinity"),
    case(lambda store: morvale.experiment(
        plan_with("factors", "ration", {"from": 1, "to": 9, "step": math.inf}), store=store),
         ValueError, "factors.ration.step: inf", "range step infinity"),
    case(lambda store: morvale.experiment(plan_with("experiment", "seed", math.nan), store=store),
         ValueError, "experiment.seed: nan", "seed NaN"),
    case(lambda store: morvale.experiment(plan_with("factors", "landscape", None), store=store),
         ValueError, "factors.landscape", "factor None"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", [{"from": 1}, [2]]),
                                          store=store),
         ValueError, "factors.ration", "factor a list of dicts"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", nested(10)), store=store),
         ValueError, "factors.ration", "factor nested 10 deep"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", nested(100_000)),
                                          store=store),
         ValueError, "nested deeper than a plan goes", "factor nested 100000 deep"),
    case(lambda store: morvale.experiment(containing_itself(), store=store), ValueError,
         "nested deeper than a plan goes", "plan containing itself"),
    case(lambda store: morvale.experiment({"experiment": PLAN["experiment"], "factors": [1]},
                                          store=store),
         ValueError, "factors: expected a table", "factors a list"),
    case(lambda store: morvale.experiment(PLAN, store=store, jobs=0), ValueError,
         r"jobs must be from 1 to 1024 \(0 is not\)", "jobs 0"),
    case(lambda store: morvale.run(**{**RUN, "population": -1}), ValueError, "population",
         "population -1"),
    case(lambda store: morvale.run(**{**RUN, "landscape": "nowhere"}), ValueError,
         "unknown landscape", "landscape unknown"),
    # Ints beyond 32 and 64 bits: ValueError as well, wherever they are given.
    case(lambda store: morvale.experiment(plan_with("factors", "ration", 2**31), store=store),
         ValueError, "factors.ration: 2147483648 is out of range", "factor 2**31"),
    case(lambda store: morvale.experiment(plan_with("factors", "ration", 2**64), store=store),
         ValueError, "factors.ration: 18446744073709551616 does not fit in 64 bits",
         "factor 2**64"),
    case(lambda store: morvale.experiment(plan_with("experiment", "seed", -2**70), store=store),
         ValueError, "experiment.seed: -1180591620717411303424 does not fit in 64 bits",
         "seed -2**70"),
    case(lambda store: morvale.experiment(plan_with("experiment", "replicates", 2**40),
                                          store=store),
         ValueError, "experiment.replicates: 1099511627776 is out of range", "replicates 2**40"),
    case(lambda store: morvale.experiment(PLAN, store=store, jobs=2**64), ValueError,
         r"jobs must be from 1 to 1024 \(18446744073709551616 is not\)", "jobs 2**64"),
    case(lambda store: morvale.run(**{**RUN, "ration": 2**31}), ValueError,
         r"ration must be from -2147483648 to 2147483647 \(2147483648 is not\)", "ration 2**31"),
    case(lambda store: morvale.run(**{**RUN, "max_iterations": -2**40}), ValueError,
         r"max_iterations must be from .* \(-1099511627776 is not\)", "max_iterations -2**40"),
    case(lambda store: morvale.run(**{**RUN, "seed": 2**64}), ValueError,
         r"seed must be from .* \(18446744073709551616 is not\)", "run seed 2**64"),
    case(lambda store: morvale.run(**{**RUN, "landscape": 2**70}), ValueError,
         "unknown landscape '1180591620717411303424'", "landscape index 2**70"),
    case(lambda store: morvale.sweep(landscape="cone", move="random", increment=2**32),
         ValueError, r"increment must be from .* \(4294967296 is not\)", "increment 2**32"),
    case(lambda store: morvale.landscape("patches", patches=2**100), ValueError,
         r"patches must be from .* \(1267650600228229401496703205376 is not\)", "patches 2**100"),
]


@pytest.mark.parametrize("call, error, match", CASES)
def test_bad_input_raises_the_right_exception_and_writes_nothing(call, error, match, tmp_path):
    store = tmp_path / "runs.sqlite"
    with pytest.raises(error, match=match):
        call(store)
    assert list(tmp_path.iterdir()) == []


def test_the_same_bad_value_in_a_plan_file_is_a_value_error_too(tmp_path):
    for text, match in (("ration = nan", "line 4: factors.ration"),
                        ("ration = -inf", "line 4: factors.ration"),
                        ("ration = 18446744073709551616", "line 4: .*64 bits")):
        plan = tmp_path / "plan.toml"
        plan.write_text("[experiment]\nseed = 1\n[factors]\n" + text + "\n")
        with pytest.raises(ValueError, match=match):
            morvale.experiment(plan, store=tmp_path / "runs.sqlite")
        assert sorted(path.name for path in tmp_path.iterdir()) == ["plan.toml"]


# Short runs, many of them: two commits' worth of rows take a fraction of a second, the whole
# plan a few seconds.
LONG_PLAN = {"experiment": {"seed": 9, "replicates": 300, "max_iterations": 1000},
             "factors": {"landscape": ["cone", "funnel"], "ration": [2, 8, 30, 60, 90]}}


def test_ctrl_c_during_experiment_leaves_a_store_that_resumes_to_the_whole_run(tmp_path):
    store = tmp_path / "runs.sqlite"
    output = interrupt(f"morvale.experiment({LONG_PLAN!r}, store={str(store)!r}, jobs=2)",
                       ready=committed(store))
    assert output.startswith("interrupted"), output
    resumed = morvale.experiment(LONG_PLAN, store=store, jobs=2)
    whole = morvale.experiment(LONG_PLAN, jobs=2)
    assert len(whole) == 3000
    pandas.testing.assert_frame_equal(resumed.drop(columns=VARYING), whole.drop(columns=VARYING))
    # The store and its log, nothing half written beside them.
    assert {path.name for path in tmp_path.iterdir()} <= {"runs.sqlite", "runs.sqlite-wal"}


def test_ctrl_c_during_experiment_of_a_dict_leaves_no_scratch_files(tmp_path):
    scratch = tmp_path / "tmp"
    scratch.mkdir()
    seen = []

    def scratch_store_committed():
        stores = list(scratch.glob("morvale-*/plan.sqlite"))
        seen.extend(stores)
        return bool(stores) and committed(stores[0])()

    output = interrupt(f"morvale.experiment({LONG_PLAN!r}, jobs=2)",
                       ready=scratch_store_committed, env={**os.environ, "TMPDIR": str(scratch)})
    assert seen, "the experiment made no scratch store"
    assert output.startswith("interrupted"), output
    assert list(scratch.iterdir()) == []
