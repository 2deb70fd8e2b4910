#!/usr/bin/env python3
"""From a numpy array to a trained model, with densescale scaling both splits.

    python3 examples/train_and_score.py [DENSESCALE_COMMAND...]

Splits scikit-learn's bundled digits (1797 samples of 64 features) into a
training split and a test split, writes each in dense form, has
densescale-maxmin make each one's max-min file (the training split's bounds,
its own sample count), runs densescale on each pair, reads the two indexed
outputs back into arrays, fits a classifier on the training split and prints
its accuracy on the test split. DENSESCALE_COMMAND is the command that runs
densescale, by default `densescale` on PATH; the companion runs by the same
command with "-maxmin" after its last word. The files live in a temporary
directory.
"""
import pathlib
import subprocess
import sys
import tempfile

import numpy as np
from sklearn.datasets import load_digits
from sklearn.model_selection import train_test_split
from sklearn.preprocessing import MinMaxScaler
from sklearn.neighbors import KNeighborsClassifier


def write_dense(path, X, y):
    """Writes the samples in dense form: each label as an integer, then its values."""
    np.savetxt(path, np.column_stack([y, X]), fmt=["%d"] + ["%.9g"] * X.shape[1])


def read_indexed(path, nfeatures):
    """The labels and the values of an output file, whose feature numbers count from 0."""
    lines = pathlib.Path(path).read_text().splitlines()
    X = np.zeros((len(lines), nfeatures))
    y = np.empty(len(lines), dtype=int)
    for i, line in enumerate(lines):
        label, *items = line.split()
        y[i] = int(label)
        for item in items:
            j, value = item.split(":")
            X[i, int(j)] = float(value)
    return X, y


def scale(command, stem, train, X, y):
    """X and y as densescale scales them with the bounds of the dense file TRAIN."""
    write_dense(f"{stem}.txt", X, y)
    maxmin = [*command[:-1], command[-1] + "-maxmin"]
    with open(f"{stem}.maxmin", "w") as out:
        subprocess.run([*maxmin, train, f"{stem}.txt"], stdout=out, check=True)
    subprocess.run([*command, f"{stem}.maxmin", f"{stem}.txt", f"{stem}.scaled"],
                   stdout=subprocess.DEVNULL, check=True)
    X_scaled, y_read = read_indexed(f"{stem}.scaled", X.shape[1])
    if not np.array_equal(y_read, y) or not np.isfinite(X_scaled).all():
        sys.exit(f"{stem}.scaled: labels changed, or a value is not finite")
    return X_scaled


def main(command):
    X, y = load_digits(return_X_y=True)
    X_train, X_test, y_train, y_test = train_test_split(
        X, y, test_size=0.25, random_state=0, stratify=y)
    with tempfile.TemporaryDirectory() as work:
        # Each file gets a run of its own: the max-min file carries its sample
        # count. The bounds are the training split's, for both.
        train = f"{work}/train.txt"
        S_train = scale(command, f"{work}/train", train, X_train, y_train)
        S_test = scale(command, f"{work}/test", train, X_test, y_test)
    reference = MinMaxScaler(feature_range=(-1, 1)).fit(X_train)
    difference = max(np.abs(S_train - reference.transform(X_train)).max(),
                     np.abs(S_test - reference.transform(X_test)).max())
    print(f"largest difference from MinMaxScaler(feature_range=(-1, 1)): {difference:.1e}")
    model = KNeighborsClassifier().fit(S_train, y_train)
    print(f"accuracy on the {len(y_test)} test samples: {model.score(S_test, y_test):.4f}")


if __name__ == "__main__":
    main(sys.argv[1:] or ["densescale"])
