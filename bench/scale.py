#!/usr/bin/env python3
"""Measures how the programs scale with a full anchor list, as ratios against yardsticks.

Usage: bench/scale.py [build-dir] [rounds]

Every row pairs a program with a yardstick: the same command with one anchor, GNU grep or
sort on the same data, or, for the scans of bench/rewrite/rewrite_bench, the plain loop and
the typical case. Each round runs the program and its yardstick one right after the other,
so both meet the same load on the machine, the program first in one round and the yardstick
first in the next; the scans' rounds come after those of the processes. The table shows the
median of the per-round ratios of wall-clock time and of CPU time (user + system), and the
goal of each row.
The last rows compare the peak resident size of the commands with 16,380 anchors and one.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "thesaurus"))
import compare as thesaurus_inputs  # noqa: E402  (the thesaurus programs' inputs at capacity)

CAPACITY = 16380
DOCUMENT_SIZE = 65527


def words(rng):
    """16,380 distinct words of 3 to 12 lower-case letters."""
    found = set()
    while len(found) < CAPACITY:
        found.add("".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                          for _ in range(rng.randint(3, 12))))
    listed = sorted(found)
    rng.shuffle(listed)
    return listed


def page(rng, texts):
    """65,527 bytes of those words in paragraphs, as running text."""
    parts = ["<HTML><BODY>\r\n<P>"]
    size = len(parts[0])
    while size < DOCUMENT_SIZE:
        word = rng.choice(texts) + (" " if rng.randrange(12) else "\r\n<P>")
        parts.append(word)
        size += len(word)
    return "".join(parts)[:DOCUMENT_SIZE]


def anchor_list(texts):
    return "".join(f'"terms.htm#{t}","{t}"\r\n' for t in texts)


class Run:
    """One process: wall seconds and CPU seconds."""

    def __init__(self, command, env=None, stdout=subprocess.DEVNULL):
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=stdout, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        self.wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code not in (0, 1):  # grep says 1 when it finds nothing
            raise SystemExit(f"{' '.join(command)} failed with status {code}")
        self.cpu = usage.ru_utime + usage.ru_stime


def peak_kib(command, env, scratch):
    """The peak resident size of command. A child of this script would count this script's
    own size too, so GNU time starts it and tells."""
    told = os.path.join(scratch, "peak")
    Run(["/usr/bin/time", "-f", "%M", "-o", told] + command, env)
    with open(told) as f:
        return int(f.read().split()[-1])


def bench_times(bench, names):
    """One run of rewrite_bench over the named benchmarks: real milliseconds by name."""
    pattern = "^(" + "|".join(names) + ")(/|$)"
    out = subprocess.run([bench, f"--benchmark_filter={pattern}", "--benchmark_format=csv"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for line in out.splitlines():
        fields = line.split(",")
        name = fields[0].strip('"').split("/")[0]
        if name in names:
            times[name] = float(fields[3])  # CPU time, in the unit of the benchmark
    return times


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    tagloom = os.path.join(build, "cli/tagloom")
    bench = os.path.join(build, "bench/rewrite/rewrite_bench")
    importer = os.path.join(build, "thesaurus/thesimport/thesimport")
    completer = os.path.join(build, "thesaurus/thesrecip/thesrecip")
    c_env = dict(os.environ, LC_ALL="C")
    rng = random.Random(1996)
    texts = words(rng)

    with tempfile.TemporaryDirectory() as scratch:
        def write(name, text):
            path = os.path.join(scratch, name)
            with open(path, "wb") as f:
                f.write(text.encode())
            return path

        big = write("big.anc", anchor_list(texts))
        one = write("one.anc", anchor_list(texts[:1]))
        doc = write("doc.htm", page(rng, texts))
        patterns = write("texts", "".join(t + "\n" for t in texts))
        dump = write("thes.dump", thesaurus_inputs.import_dump(rng))
        lines = write("thes.lines", thesaurus_inputs.recip_lines(rng, shuffled=True))
        imported = os.path.join(scratch, "imported")
        completed = os.path.join(scratch, "completed")
        # The sorts of the thesaurus rows sort what the programs wrote.
        subprocess.run([importer, dump, imported], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([completer, lines, completed], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, SOURCE_DATE_EPOCH="0")

        def link(anchors):
            return [tagloom, "autolink", f"--anchors={anchors}", doc]

        def anchor(anchors):
            return [tagloom, "autoanchor", f"--anchors={anchors}", doc]

        def sort_u(path):
            return ["sort", "-u", path, "-o", os.path.join(scratch, "sorted")]

        # name, program, yardstick, goal as (relation, bound)
        pairs = [
            ("autolink 16,380 anchors / one", (link(big), env), (link(one), env), ("<=", 3)),
            ("autolink / grep -F -o -f texts", (link(big), env),
             (["grep", "-F", "-o", "-f", patterns, doc], c_env), ("<=", 0.25)),
            ("autoanchor 16,380 anchors / one", (anchor(big), env), (anchor(one), env),
             ("<=", 3)),
            ("sort / sort -u", ([tagloom, "sort", big], env), (sort_u(big), c_env), ("<=", 1.0)),
            ("thesimport / sort -u of its output", ([importer, dump, imported + ".again"], env),
             (sort_u(imported), c_env), ("<=", 0.9)),
            ("thesrecip / sort -u of its output", ([completer, lines, completed + ".again"], env),
             (sort_u(completed), c_env), ("<=", 0.9)),
        ]
        # name, benchmark, its yardstick, goal
        scans = [
            ("scan worst case / typical", "AnchorTextsWorstCase", "AnchorTexts", ("<=", 5)),
            ("plain loop / AnchorTexts", "AnchorTextsPlain", "AnchorTexts", (">=", 100)),
            ("plain loop / Headings", "HeadingsPlain", "Headings", (">=", 100)),
            ("plain loop / Links", "LinksPlain", "Links", (">=", 100)),
        ]
        wall = {name: [] for name, *_ in pairs + scans}
        cpu = {name: [] for name, *_ in pairs}
        rss = {"autolink": [], "autoanchor": []}
        for number in range(rounds):
            for name, (program, program_env), (yardstick, yardstick_env), _ in pairs:
                # Whichever runs first meets the machine as the runs before left it, and pays
                # for that: the two take turns at going first.
                if number % 2 == 0:
                    a = Run(program, program_env)
                    b = Run(yardstick, yardstick_env)
                else:
                    b = Run(yardstick, yardstick_env)
                    a = Run(program, program_env)
                wall[name].append(a.wall / b.wall)
                cpu[name].append(a.cpu / max(b.cpu, 1e-6))
                if "16,380 anchors / one" in name:
                    rss[name.split()[0]].append(
                        peak_kib(program, program_env, scratch) /
                        peak_kib(yardstick, yardstick_env, scratch))
        # The scans' benchmark runs for seconds over memory and caches of its own: after all
        # the rounds of processes, so that none of them starts right after it. The plain loops
        # take seconds too: fewer rounds of them.
        for _ in range(0, rounds, max(1, rounds // 5)):
            if os.path.exists(bench):
                times = bench_times(bench, sorted({s for _, p, y, _ in scans for s in (p, y)}))
                for name, program, yardstick, _ in scans:
                    wall[name].append(times[program] / times[yardstick])

        def verdict(value, goal):
            relation, bound = goal
            met = {"<=": value <= bound, "<": value < bound, ">=": value >= bound}[relation]
            return f"{relation} {bound:<6g} {'met' if met else 'MISSED'}"

        print(f"{'ratio':38} {'wall':>8} {'cpu':>8}   goal")
        for name, _, _, goal in pairs:
            w = statistics.median(wall[name])
            c = statistics.median(cpu[name])
            print(f"{name:38} {w:8.2f} {c:8.2f}   {verdict(w, goal)}")
        for name, _, _, goal in scans:
            if wall[name]:
                w = statistics.median(wall[name])
                print(f"{name:38} {'':8} {w:8.2f}   {verdict(w, goal)}")
        for command, ratios in rss.items():
            r = statistics.median(ratios)
            print(f"{'peak RSS ' + command + ' 16,380 / one':38} {r:8.2f} {'':8}   "
                  f"{verdict(r, ('<', 3))}")
        print(f"(medians of {rounds} rounds; the rewrite_bench rows: CPU time in the benchmark, "
              f"{len(wall[scans[0][0]])} rounds)")


if __name__ == "__main__":
    main()
