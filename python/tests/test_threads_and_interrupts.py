"""The module as a well-behaved Python library: the GIL is free while the engine runs, worlds in
threads do not disturb each other, and Ctrl-C stops any call with KeyboardInterrupt."""

import threading
from concurrent.futures import ThreadPoolExecutor

import morvale
from conftest import interrupt

SETTINGS = [dict(landscape="cone", move="maximum-food", ration=ration, seed=ration)
            for ration in (1, 4, 9, 16)]


def test_worlds_in_threads_give_the_same_results_as_one_after_another():
    one_by_one = [morvale.run(**settings) for settings in SETTINGS]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(lambda settings: morvale.run(**settings), SETTINGS))
    assert together == one_by_one


def test_python_keeps_running_while_the_engine_works():
    result = {}
    # Ration 0 starves nobody: a run as long as max_iterations says, with no Python inside it,
    # and long enough (a few tenths of a second on a fast machine) to hold twenty turns of
    # the loop below many times over.
    worker = threading.Thread(target=lambda: result.update(morvale.run(
        landscape="uniform", move="stay-put", ration=0, max_iterations=5_000_000, seed=1)))
    worker.start()
    # Were the GIL held by the engine, this loop would be starved until the run ends.
    turns = 0
    while worker.is_alive():
        turns += 1
        worker.join(0.001)
    assert result["iterations"] == 5_000_001
    assert turns > 20


# Each call must outlast the half second before Ctrl-C by far on any machine: the sweeps at
# increment 60 take seconds on two cores (at the window's increment 9, under a second, the
# independent one once ended before the key was pressed, and the sequential one does now that
# it computes its next runs on every core).
CALLS = {
    "run": "morvale.run(landscape='uniform', move='stay-put', ration=0, population=50, seed=1)",
    "sequential sweep": "morvale.sweep(landscape='cone', move='maximum-food', seed=1, "
                        "increment=60)",
    "independent sweep": "morvale.sweep(landscape='cone', move='maximum-food', seed=1, "
                         "independent=True, jobs=2, increment=60)",
}


def test_ctrl_c_raises_keyboard_interrupt():
    for name, call in CALLS.items():
        output = interrupt(call)
        assert output.startswith("interrupted"), (name, output)
