#!/usr/bin/env python3
"""Times thesimport and thesrecip at full capacity against LC_ALL=C sort -u on the same lines.

Usage: bench/thesaurus/compare.py [build-dir] [runs]

Each program gets an input that fills its lists to 16,380 entries; sort -u gets the very same
input file. The runs alternate, and the script prints the medians and their ratio
(program / sort): 1.0 or less means the program is no slower than the sort.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

CAPACITY = 16380


def terms(count, rng):
    words = ["apple", "pear", "plum", "fig", "quince", "grape", "lime", "melon", "peach", "nut"]
    names = [f"{rng.choice(words).capitalize()} {rng.choice(words)} {i:05d}" for i in range(count)]
    rng.shuffle(names)
    return names


def import_dump(rng):
    """16,380 distinct LINK blocks over 16,380 distinct terms: both lists full."""
    names = terms(CAPACITY, rng)
    codes = ["BT", "NT", "RT", "USE", "UF"]
    pairs = set()
    lines = []
    for i in range(CAPACITY):
        # Every term is a first term once, and also a second term somewhere.
        first = names[i]
        second = names[(i * 7919 + 1) % CAPACITY]
        code = codes[i % len(codes)]
        pairs.add((first, code, second))
        lines += ["LINK", first, code, second]
    assert len(pairs) == CAPACITY
    return "".join(line + "\r\n" for line in lines)


def recip_lines(rng, shuffled):
    """16,380 lines that are already complete: the set fills to 16,380. In random order, or
    sorted as thesimport and thesrecip write them."""
    names = terms(CAPACITY // 2 + 1, rng)
    lines = []
    for i in range(CAPACITY // 2):
        a, b = names[i], names[i + 1]
        lines += [f"{a}!BT!{b}", f"{b}!NT!{a}"]
    if shuffled:
        rng.shuffle(lines)
    else:
        lines.sort(key=lambda line: line.encode())
    return "".join(line + "\r\n" for line in lines)


def seconds(command, env=None):
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    rng = random.Random(1996)
    sort_env = dict(os.environ, LC_ALL="C")
    with tempfile.TemporaryDirectory() as scratch:
        importer = os.path.join(build, "thesaurus/thesimport/thesimport")
        completer = os.path.join(build, "thesaurus/thesrecip/thesrecip")
        cases = [
            ("thesimport", importer, import_dump(rng)),
            ("thesrecip", completer, recip_lines(rng, shuffled=True)),
            ("thesrecip (sorted input)", completer, recip_lines(rng, shuffled=False)),
        ]
        for number, (name, program, text) in enumerate(cases):
            source = os.path.join(scratch, f"case{number}.in")
            with open(source, "wb") as f:
                f.write(text.encode())
            output = source + ".out"
            program_times, sort_times = [], []
            for _ in range(runs):
                program_times.append(seconds([program, source, output]))
                sort_times.append(seconds(["sort", "-u", source, "-o", output + ".sorted"], sort_env))
            lines = text.count("\r\n")
            program_median = statistics.median(program_times)
            sort_median = statistics.median(sort_times)
            print(f"{name}: {lines} input lines, {runs} runs each: "
                  f"program {program_median * 1000:.2f} ms, sort -u {sort_median * 1000:.2f} ms, "
                  f"ratio {program_median / sort_median:.2f}")


if __name__ == "__main__":
    main()
