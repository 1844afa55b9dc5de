"""Runs, ration sweeps and landscapes of the Morvale foraging society."""

import os
from typing import Any, Callable, Literal, Mapping, Union

import numpy
import numpy.typing
import pandas

__version__: str
LANDSCAPES: tuple[str, ...]
MOVES: tuple[str, ...]

_Choice = Union[str, int]
_Season = Literal["fall", "winter", "spring", "summer"]
_Pictures = Mapping[_Season, Union[str, os.PathLike[str]]]
_Int32Array = numpy.typing.NDArray[numpy.int32]
# True: a bar; False: nothing; None: a bar in an interactive session; or a function of a report.
_Progress = Union[bool, None, Callable[[dict[str, Any]], object]]

def provenance() -> dict[str, str]:
    """Where results come from: version, commit, compiler, build_type, flags, code_path, os,
    host, as `morvale-cli --version --verbose` prints them. run() results hold it under
    'provenance' (with base_seed), Sweep.provenance likewise, experiment()'s frame in
    attrs['provenance'] (as its store recorded it, with plan_hash and base_seed)."""

def landscape(
    name: _Choice,
    *,
    seed: int | None = None,
    patches: int = 1,
    width: int = 15,
    pictures: _Pictures | None = None,
) -> _Int32Array:
    """The food grid that landscape `name` fills in: 400 x 400 int32, indexed [x, y]."""

def run(
    *,
    landscape: _Choice,
    move: _Choice = "maximum-food",
    ration: int = 1,
    population: int = 10,
    seed: int | None = None,
    max_iterations: int | None = None,
    patches: int = 1,
    width: int = 15,
    pictures: _Pictures | None = None,
    grid: bool = False,
    every: int | None = None,
    agents: bool = False,
    movie: str | os.PathLike[str] | Mapping[str, Any] | None = None,
) -> dict[str, Any]:
    """One run, as `morvale-cli run`; with grid=True the final grid under 'grid'.

    With `every` (iterations, 1 or more; 500 is a day) the dict also holds 'series': a pandas
    DataFrame (a list of tuples without pandas), one row every `every` iterations and at the
    run's last, with the columns iteration, day, living, total_food, food_eaten, deaths,
    season (fall .. summer, or None), mean_food_under_living. With agents=True it holds
    'agents': one row per agent with agent, start_x, start_y, end_x, end_y, died_at (None for
    an agent alive at the end), food_eaten, cells_moved.

    With `movie` (a path ending in .mp4, .webm, .gif, or '/' for a folder of PNG frames; or a
    dict with 'path' and any of 'frame_every' (default 100), 'seconds', 'fps' (default 25),
    'scale', 'caption') the run is filmed as `run --movie` films it: 'movie' holds a Movie.
    """

class Movie:
    """A movie file that a notebook shows inline, its bytes embedded in the page."""

    def __init__(self, path: str | os.PathLike[str]) -> None: ...
    @property
    def path(self) -> str: ...
    def _repr_html_(self) -> str: ...

class FrameStream:
    """A run's frames as it goes; dropping it stops the run."""

    def __iter__(self) -> FrameStream: ...
    def __next__(self) -> numpy.typing.NDArray[numpy.uint8]: ...

def frames(
    *,
    landscape: _Choice,
    move: _Choice = "maximum-food",
    ration: int = 1,
    population: int = 10,
    seed: int | None = None,
    max_iterations: int | None = None,
    patches: int = 1,
    width: int = 15,
    pictures: _Pictures | None = None,
    every: int = 100,
    scale: int = 1,
    caption: bool = False,
) -> FrameStream:
    """The run's frames as `run --movie` draws them: height x width x 3 uint8 RGB arrays.

    One every `every` iterations from the start, and the run's last state; the run goes on in
    a thread of its own, a few frames ahead of the loop that takes them.
    """

class Sweep:
    """The result of sweep(): the efficiency histogram and every run."""

    @property
    def histogram(self) -> _Int32Array:
        """100 x 100 int32: runs counted by [ration - 1, efficiency]."""
    @property
    def runs(self) -> Any:
        """One row per run: a pandas DataFrame, or a list of dicts without pandas."""
    @property
    def seconds(self) -> float: ...
    @property
    def seed(self) -> int: ...
    @property
    def kind(self) -> Literal["sequential", "independent"]: ...
    @property
    def increment(self) -> int: ...
    @property
    def provenance(self) -> dict[str, str]: ...
    def picture(self) -> Picture:
        """The histogram as `morvale-cli sweep --plot` draws it."""
    def _repr_png_(self) -> bytes: ...

def sweep(
    *,
    landscape: _Choice,
    move: _Choice = "maximum-food",
    population: int = 10,
    increment: int = 9,
    seed: int | None = None,
    independent: bool = False,
    jobs: int | None = None,
    patches: int = 1,
    width: int = 15,
    pictures: _Pictures | None = None,
    progress: _Progress = None,
) -> Sweep:
    """The multiple-runs experiment over rations 1 to 100, as `morvale-cli sweep`."""

def experiment(
    plan: Mapping[str, Any] | str | os.PathLike[str],
    *,
    store: str | os.PathLike[str] | None = None,
    jobs: int | None = None,
    fresh: bool = False,
    shard: str | None = None,
    progress: _Progress = None,
) -> pandas.DataFrame:
    """Runs a plan into its run store (resuming it) and returns every stored run.

    progress=True shows a bar (runs done, runs per second, elapsed, time left), False nothing,
    None a bar in an interactive session only; a callable gets a dict (done, total, unit, runs,
    failed, rate, elapsed, seconds_left) about ten times a second and at the end.

    shard="2/8" runs only the second of eight slices of the plan, into a store of its own
    (beside a plan file: "<plan>-shard-2-of-8.sqlite"); morvale-cli merge joins the stores.

    The runs' series rows and agent records, for a plan with a [record] table, stay in the
    store: read them with experiment_series(store) and experiment_agents(store).
    """

def search_evaluations(store: str | os.PathLike[str]) -> pandas.DataFrame:
    """Every evaluation of a search plan's store, in order, as `morvale-cli export
    --evaluations-csv`: generation, candidate, point, factors, each objective's statistic."""

def search_best(store: str | os.PathLike[str]) -> pandas.DataFrame:
    """The re-checked best candidates (or the front) of a search, best first, as `morvale-cli
    export --best-csv`: each outcome's mean over fresh replicates with its 95% interval."""

def summary(store: str | os.PathLike[str]) -> pandas.DataFrame:
    """One row per point of a run store, as `morvale-cli export --summary-csv`: n (runs that
    ended), failed, mean, sd and 95% interval of efficiency and survival over the runs that
    ended (NaN where none did), and n_capped, the runs stopped at max_iterations."""

def export(
    store: str | os.PathLike[str],
    *,
    csv: str | os.PathLike[str] | None = None,
    summary_csv: str | os.PathLike[str] | None = None,
    series_csv: str | os.PathLike[str] | None = None,
    agents_csv: str | os.PathLike[str] | None = None,
    plot: str | os.PathLike[str] | None = None,
    series_plot: str | os.PathLike[str] | None = None,
    evaluations_csv: str | os.PathLike[str] | None = None,
    best_csv: str | os.PathLike[str] | None = None,
    convergence_plot: str | os.PathLike[str] | None = None,
    front_plot: str | os.PathLike[str] | None = None,
) -> None:
    """Writes a store's exports as `morvale-cli export` does, each table with its .meta.json;
    a search's store also its evaluations, best, convergence and front."""

def analyse(store: str | os.PathLike[str], outcome: str = "efficiency") -> pandas.DataFrame:
    """The sensitivity of a stored outcome to the factors of the store's design."""

def experiment_series(store: str | os.PathLike[str]) -> pandas.DataFrame:
    """Every series row of a recording store, as `morvale-cli export --series-csv`."""

def experiment_agents(store: str | os.PathLike[str]) -> pandas.DataFrame:
    """Every agent record of a recording store, as `morvale-cli export --agents-csv`."""

def plan_points(plan: Mapping[str, Any] | str | os.PathLike[str]) -> pandas.DataFrame:
    """The plan's points without running them, as `morvale-cli experiment --list-points`."""

def merge(out: str | os.PathLike[str],
          stores: list[str | os.PathLike[str]]) -> dict[str, Any]:
    """Joins stores of one plan into `out`, as `morvale-cli merge`; returns its report."""

class Picture:
    """A PNG picture, shown inline by Jupyter and IPython."""

    def __init__(self, png: bytes) -> None: ...
    @property
    def png(self) -> bytes: ...
    def _repr_png_(self) -> bytes: ...
    def save(self, path: str | os.PathLike[str]) -> None: ...

def grid_picture(grid: _Int32Array, title: str = "") -> Picture:
    """A food grid as `morvale-cli landscape --plot` draws it."""

def plot(store: str | os.PathLike[str],
         kind: Literal["efficiency", "series"] = "efficiency") -> Picture:
    """A store's efficiency or series plot, as `morvale-cli export --plot/--series-plot`."""
