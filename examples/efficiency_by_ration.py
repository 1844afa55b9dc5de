#!/usr/bin/python3
"""Efficiency against ration on two landscapes: a small experiment from Python, every run a dot,
the mean of each ration a line. Writes efficiency_by_ration.png (or the path given as the first
argument). The runs are kept in the run store efficiency_by_ration.sqlite beside the plot, so a
second call (or one after Ctrl-C) computes only what is missing.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/efficiency_by_ration.py
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # draws into a file; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import morvale  # noqa: E402

PLAN = {
    # Generous enough that even ration 1 runs end by themselves (the cap would bias them).
    "experiment": {"seed": 1, "replicates": 3, "max_iterations": 400000},
    "factors": {
        "landscape": ["cone", "funnel"],
        "move": "maximum-food",
        "population": 10,
        "ration": {"from": 1, "to": 16, "step": 1},
    },
}

output = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "efficiency_by_ration.png")
runs = morvale.experiment(PLAN, store=output.with_suffix(".sqlite"))

figure, axes = plt.subplots(figsize=(8, 5))
for landscape, own in runs.groupby("landscape"):
    means = own.groupby("ration")["efficiency"].mean()
    line, = axes.plot(means.index, means.values, label=f"{landscape}: mean of 3 runs")
    axes.scatter(own["ration"], own["efficiency"], s=10, alpha=0.4, color=line.get_color())
axes.set_xlabel("ration (food eaten per agent per iteration)")
axes.set_ylabel("efficiency (%)")
axes.set_title(f"Maximum food, population 10: {len(runs)} runs, seed 1")
axes.legend()
figure.tight_layout()
figure.savefig(output, dpi=100)
print(f"{len(runs)} runs; plot in {output}")
