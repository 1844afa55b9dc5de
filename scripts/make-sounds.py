#!/usr/bin/env python3
"""Writes the window's sounds into sounds/: short tones of our own, 16-bit mono at 22050 Hz.

The file names are the ones the form asks for, so the sound player finds them by name.
The output is deterministic: running the script again reproduces the committed files byte
for byte.

Usage: scripts/make-sounds.py [output folder]   (default: the sounds/ folder of the repo)
"""

import math
import pathlib
import struct
import sys
import wave

RATE = 22050
PEAK = 0.35  # of full scale: audible, never harsh


def note(frequency, seconds, decay=6.0, partials=((1.0, 1.0),), glide_to=None):
    """One tone with a 5 ms attack and an exponential decay; partials are (ratio, weight)."""
    count = int(RATE * seconds)
    attack = int(RATE * 0.005)
    weight_sum = sum(weight for _, weight in partials)
    samples = []
    phase = [0.0] * len(partials)
    for i in range(count):
        t = i / RATE
        current = frequency
        if glide_to is not None:
            current = frequency + (glide_to - frequency) * (i / count)
        envelope = math.exp(-decay * t)
        if i < attack:
            envelope *= i / attack
        # The last 3 ms fade to zero so that the tone never ends with a click.
        tail = count - i
        if tail < int(RATE * 0.003):
            envelope *= tail / (RATE * 0.003)
        value = 0.0
        for k, (ratio, weight) in enumerate(partials):
            phase[k] += 2.0 * math.pi * current * ratio / RATE
            value += weight * math.sin(phase[k])
        samples.append(envelope * value / weight_sum)
    return samples


def sequence(*parts):
    out = []
    for part in parts:
        out.extend(part)
    return out


def write(folder, name, samples):
    frames = b"".join(
        struct.pack("<h", int(round(max(-1.0, min(1.0, s * PEAK)) * 32767))) for s in samples)
    with wave.open(str(folder / name), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(frames)


WARM = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.08))
BELL = ((1.0, 1.0), (2.76, 0.35), (5.4, 0.12))

SOUNDS = {
    # Rising major triad: the window opens.
    "utopia windows start.wav": lambda: sequence(
        note(523.25, 0.08, 8, WARM), note(659.25, 0.08, 8, WARM), note(783.99, 0.14, 8, WARM)),
    # The same triad falling: the window closes.
    "utopia windows exit.wav": lambda: sequence(
        note(783.99, 0.08, 8, WARM), note(659.25, 0.08, 8, WARM), note(523.25, 0.14, 8, WARM)),
    # An upward fourth, like a question: Start and Resume.
    "utopia question.wav": lambda: sequence(note(659.25, 0.08, 6, WARM),
                                            note(880.0, 0.12, 10, WARM)),
    # Two low notes falling: Pause.
    "utopia critical stop.wav": lambda: sequence(note(440.0, 0.09, 6, WARM),
                                                 note(329.63, 0.13, 10, WARM)),
    # A short soft tick: Step, the plot buttons, Clear Screen, the save buttons.
    "utopia close.wav": lambda: note(1174.66, 0.08, 40, WARM),
    # A quick downward glide: Find Agents.
    "utopia minimize.wav": lambda: note(1318.5, 0.15, 12, WARM, glide_to=659.25),
    # A bell: the end of a run.
    "utopia asterisk.wav": lambda: note(987.77, 0.3, 9, BELL),
    # For any sound file that is missing.
    "default.wav": lambda: note(587.33, 0.15, 14, WARM),
}


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "sounds"
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in SOUNDS.items():
        write(folder, name, make())
        print(folder / name)


if __name__ == "__main__":
    main()
