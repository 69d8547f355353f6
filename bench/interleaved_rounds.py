#!/usr/bin/env python3
"""Times whole processes in interleaved rounds: every round runs each job once, in turn, so
that a slow moment of the machine falls on all jobs alike; each job keeps its best round.
Peak memory is /usr/bin/time's %M (KB) of one further, untimed run.

Jobs come on stdin, one a line: NAME<TAB>COMMAND, the command split as a shell would split
it but run without one (its output goes to /dev/null).

  ratios BASELINE [NAME=OTHER ...]  each job's time over BASELINE's, and its peak memory;
                                    NAME=OTHER also prints NAME over OTHER
  pairs                             jobs come as NAME/ours and NAME/theirs: prints both and
                                    how many times faster ours is
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("TESSARUNE_BENCH_ROUNDS", "5"))


def read_jobs():
    jobs = []
    for line in sys.stdin:
        line = line.rstrip("\n")
        if line.strip():
            name, command = line.split("\t", 1)
            jobs.append((name, shlex.split(command)))
    return jobs


def run(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kb(command):
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, "--"] + command,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().strip().splitlines()[-1])


def best_times(jobs):
    best = {name: float("inf") for name, _ in jobs}
    for _ in range(ROUNDS):
        for name, command in jobs:
            best[name] = min(best[name], run(command))
    return best


def ratios(jobs, baseline, extra):
    best = best_times(jobs)
    has_time = os.path.exists("/usr/bin/time")
    print(f"{'job':<34} {'best s':>8} {'x ' + baseline:>8} {'peak KB':>9}   "
          f"(best of {ROUNDS} interleaved rounds)")
    for name, command in jobs:
        memory = peak_kb(command) if has_time else 0
        print(f"{name:<34} {best[name]:8.3f} {best[name] / best[baseline]:8.2f} {memory:9d}")
    for pair in extra:
        name, other = pair.split("=", 1)
        print(f"{name} / {other}: {best[name] / best[other]:.2f}")


def pairs(jobs):
    best = best_times(jobs)
    print(f"{'job':<18} {'tessarune s':>12} {'sox s':>8} {'sox / ours':>11}   "
          f"(best of {ROUNDS} interleaved rounds)")
    names = [name[: -len("/ours")] for name, _ in jobs if name.endswith("/ours")]
    for name in names:
        ours, theirs = best[name + "/ours"], best[name + "/theirs"]
        print(f"{name:<18} {ours:12.3f} {theirs:8.3f} {theirs / ours:10.2f}x")


def main():
    mode = sys.argv[1]
    jobs = read_jobs()
    if mode == "ratios":
        ratios(jobs, sys.argv[2], sys.argv[3:])
    else:
        pairs(jobs)


if __name__ == "__main__":
    main()
