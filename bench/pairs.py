"""Runs benchmark commands interleaved and prints medians and ratios.

    pairs.py [--title TEXT] [--rounds N] [--warmup N] [--baseline LABEL]
             [--work COUNT UNIT] LABEL=COMMAND LABEL=COMMAND ...

Every round runs each command once, in the order given (A B C A B C ...),
so that a machine whose speed drifts slows all of them alike; the warm-up
rounds are not counted. A command is split as a shell splits words but is
run without a shell. Its figure is the work it timed itself, when it prints
a line "bench_seconds=S", else its whole process's wall time. A command
that fails stops the run with its output.

Printed: each command's median, minimum and maximum seconds (and COUNT/s
in UNIT with --work), then for every other command its time over the
baseline's (the first command unless --baseline names one), as the median
of the per-round ratios, which holds better than a ratio of medians when
the machine is shared.
"""
import argparse
import re
import shlex
import statistics
import subprocess
import sys
import time

SECONDS_LINE = re.compile(r"^bench_seconds=([0-9.eE+-]+)\s*$", re.MULTILINE)


def run_once(argv):
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        sys.exit("error: %s exited with %d" % (shlex.join(argv), done.returncode))
    found = SECONDS_LINE.findall(done.stdout)
    return (float(found[-1]) if found else wall), done.stdout


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--title", default="")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--baseline")
    parser.add_argument("--work", nargs=2, metavar=("COUNT", "UNIT"))
    parser.add_argument("commands", nargs="+", metavar="LABEL=COMMAND")
    args = parser.parse_args(argv)
    if args.rounds < 1 or args.warmup < 0:
        parser.error("--rounds must be at least 1 and --warmup at least 0")
    commands = []
    for item in args.commands:
        label, sep, command = item.partition("=")
        if not sep or not label or not command.strip():
            parser.error("not LABEL=COMMAND: %r" % item)
        commands.append((label, shlex.split(command)))
    labels = [label for label, _ in commands]
    if len(set(labels)) != len(labels):
        parser.error("labels must differ")
    if args.baseline is not None and args.baseline not in labels:
        parser.error("--baseline %s names no command" % args.baseline)
    if args.work:
        try:
            args.work[0] = float(args.work[0])
        except ValueError:
            parser.error("--work COUNT must be a number")
    return args, commands


def main(argv):
    args, commands = parse_args(argv)
    times = {label: [] for label, _ in commands}
    first_output = {}
    for r in range(args.warmup + args.rounds):
        for label, command in commands:
            seconds, output = run_once(command)
            first_output.setdefault(label, output)
            if r >= args.warmup:
                times[label].append(seconds)

    if args.title:
        print("== %s (%d interleaved rounds)" % (args.title, args.rounds))
    width = max(len(label) for label in times)
    for label, values in times.items():
        median = statistics.median(values)
        line = "  %-*s  median %.6f s  (min %.6f, max %.6f)" % (width, label, median, min(values), max(values))
        if args.work:
            line += "  %.1f %s/s" % (args.work[0] / median, args.work[1])
        print(line)
        for text in first_output[label].splitlines():
            if not SECONDS_LINE.match(text) and text.strip():
                print("  %-*s  %s" % (width, "", text))
    baseline = args.baseline or commands[0][0]
    for label, values in times.items():
        if label == baseline:
            continue
        ratios = [a / b for a, b in zip(values, times[baseline])]
        print("  %s / %s: %.2f x the time (per-round ratios: median; min %.2f, max %.2f)"
              % (label, baseline, statistics.median(ratios), min(ratios), max(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
