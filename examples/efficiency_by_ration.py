#!/usr/bin/python3
"""Efficiency against ration on the Cone landscape: a small independent sweep from Python,
every run a dot, the mean of each ration a line. Writes efficiency_by_ration.png (or the path
given as the first argument).

    PYTHONPATH=build/release/python /usr/bin/python3 examples/efficiency_by_ration.py
"""

import sys

import matplotlib

matplotlib.use("Agg")  # draws into a file; no display needed
import matplotlib.pyplot as plt  # noqa: E402

import morvale  # noqa: E402

output = sys.argv[1] if len(sys.argv) > 1 else "efficiency_by_ration.png"
sweep = morvale.sweep(landscape="cone", move="maximum-food", population=10, increment=2,
                      seed=1, independent=True)
runs = sweep.runs
means = runs.groupby("ration")["efficiency"].mean()

figure, axes = plt.subplots(figsize=(8, 5))
axes.scatter(runs["ration"], runs["efficiency"], s=8, alpha=0.4, label="one run")
axes.plot(means.index, means.values, color="black", label="mean of the ration's runs")
# Beyond the last ration at which any run ate something, the line stays at zero.
fed = runs.loc[runs["efficiency"] > 0, "ration"]
axes.set_xlim(0, (fed.max() if len(fed) else 100) + 5)
axes.set_xlabel("ration (food eaten per agent per iteration)")
axes.set_ylabel("efficiency (%)")
axes.set_title(f"Cone, maximum food, population 10: {len(runs)} runs, seed {sweep.seed}")
axes.legend()
figure.tight_layout()
figure.savefig(output, dpi=100)
print(f"{len(runs)} runs in {sweep.seconds:.1f} s; plot in {output}")
