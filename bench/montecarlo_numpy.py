#!/usr/bin/env python3
"""A vectorized numpy Monte Carlo of a 10th-order Butterworth low-pass
(1 kHz, 10 kOhm resistors, capacitors C = fd / (2 pi fc R) from the table):
the baseline that bench/montecarlo_bench is measured against. It computes
the same figures as the program's engine, the same way: for every trial,
each section's f0 and Q, the largest pass-band deviation from the exact
design over 601 points (three decades up to the cutoff), and the cutoff
shift (a sweep from a decade inside the stop band toward the pass band in
steps of 10^(1/200), then 50 bisections, to the exact design's level at
its cutoff). Resistors within 1 %, capacitors within 5 %, uniform.

    python3 bench/montecarlo_numpy.py [--trials N] [--repeats R]

Needs numpy (Debian python3-numpy). Prints the best of the repeats' times
and the trials per second.
"""
import argparse
import math
import time

import numpy as np

# fd[0][10][1..10]: the Butterworth row of order 10, (feedback, shunt) per
# section, in single precision as the table holds it.
FD = np.float32([1.0125, 0.9877, 1.1223, 0.8910, 1.4142, 0.7071, 2.2027, 0.454, 6.3925, 0.1564]).astype(float)
FC, R = 1000.0, 10e3
W = 2 * math.pi * FC
STEP = 10 ** (1 / 200)


def denominators(c1, c2, r1, r2):
    """The coefficients of each section's 1 + a1 x + a2 x^2, x = s / (2 pi fc)."""
    return W * c2 * (r1 + r2), W * W * r1 * r2 * c1 * c2


def norm_product(a1, a2, u):
    """The product over the sections of |D(jx)|^2 at each u = x^2: a1 and
    a2 are (trials, sections), u is (points,); the result (trials, points)."""
    a1, a2, u = a1[:, :, None], a2[:, :, None], u[None, None, :]
    real = 1 - a2 * u
    return np.prod(real * real + a1 * a1 * u, axis=1)


def norm_product_each(a1, a2, u):
    """The same at one u a trial: u is (trials,), the result too."""
    u = u[:, None]
    real = 1 - a2 * u
    return np.prod(real * real + a1 * a1 * u, axis=1)


def figures(trials, rng):
    sections = len(FD) // 2
    c_exact = FD / (W * R)
    c = c_exact * (1 + 0.05 * rng.uniform(-1, 1, (trials, len(FD))))
    r = R * (1 + 0.01 * rng.uniform(-1, 1, (trials, 2 * sections)))
    c1, c2, r1, r2 = c[:, 0::2], c[:, 1::2], r[:, 0::2], r[:, 1::2]
    a1, a2 = denominators(c1, c2, r1, r2)
    e1, e2 = denominators(c_exact[None, 0::2], c_exact[None, 1::2], R, R)

    # Each section's f0 and Q.
    f0 = FC / np.sqrt(a2)
    q = np.sqrt(a2) / a1

    # The pass band: the largest difference of the magnitudes in dB.
    pass_u = (FC / 1000 * STEP ** np.arange(601) / FC) ** 2
    exact = norm_product(e1, e2, pass_u)
    built = norm_product(a1, a2, pass_u)
    pass_band_db = np.max(np.abs(10 * np.log10(exact / built)), axis=1)

    # The cutoff: the first point of the sweep that reaches the level, then bisections.
    level = 1 / norm_product(e1, e2, np.array([1.0]))[0, 0]
    sweep_hz = FC * 10 / STEP ** np.arange(401)
    passes = 1 / norm_product(a1, a2, (sweep_hz[:400] / FC) ** 2) >= level
    first = np.where(passes.any(axis=1), passes.argmax(axis=1), 400)
    inner = sweep_hz[first]
    outer = sweep_hz[np.maximum(first - 1, 0)]
    for _ in range(50):
        middle = np.sqrt(inner * outer)
        reached = 1 / norm_product_each(a1, a2, (middle / FC) ** 2) >= level
        inner = np.where(reached, middle, inner)
        outer = np.where(reached, outer, middle)
    cutoff_shift = np.sqrt(inner * outer) / FC - 1
    return f0, q, pass_band_db, cutoff_shift


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trials", type=int, default=10000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    best = math.inf
    for repeat in range(args.repeats):
        rng = np.random.default_rng(repeat + 1)
        start = time.perf_counter()
        f0, q, pass_band_db, cutoff_shift = figures(args.trials, rng)
        best = min(best, time.perf_counter() - start)
    print(f"{args.trials} trials of a 10th-order Butterworth low-pass: {best:.3f} s, "
          f"{args.trials / best:,.0f} trials per second (numpy {np.__version__}, one core)")
    print(f"cutoff shift 5/50/95 %: {np.percentile(cutoff_shift, [5, 50, 95]) * 100}")
    print(f"pass-band deviation 5/50/95 % (dB): {np.percentile(pass_band_db, [5, 50, 95])}")


if __name__ == "__main__":
    main()
