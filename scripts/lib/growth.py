#!/usr/bin/env python3
"""Memory that grows per combo box, from two valgrind reports.

    growth.py FEW MANY COUNT

FEW and MANY are valgrind memcheck reports (--show-leak-kinds=reachable)
of the same input made into combo boxes a few times and COUNT times more.
Prints each allocation stack whose reachable blocks grew by COUNT or more
between the two, with the bytes and blocks it grew by; exits 0 either way.
A stack with a frame of the library's own (vok::) above Motif's and Xt's
needs a look: it may be the library's, or Motif's own growth beneath a call
of the library.
"""
import re
import sys

FRAMES = 14  # frames that tell one allocation site from another


def records(path):
    """Reachable bytes and blocks by allocation stack."""
    out = {}
    current = None
    for line in open(path, errors="replace"):
        line = re.sub(r"^==\d+== ?", "", line.rstrip())
        m = re.match(r"([\d,]+) bytes in ([\d,]+) blocks are still reachable", line)
        if m:
            current = [int(m.group(1).replace(",", "")), int(m.group(2).replace(",", "")), []]
            continue
        if current is None:
            continue
        if line.strip():
            current[2].append(re.sub(r"0x[0-9A-F]+: ", "", line.strip()))
            continue
        key = "\n".join(current[2][:FRAMES])
        total = out.setdefault(key, [0, 0])
        total[0] += current[0]
        total[1] += current[1]
        current = None
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    few, many, count = records(sys.argv[1]), records(sys.argv[2]), int(sys.argv[3])
    grown = []
    for stack, (size, blocks) in many.items():
        was = few.get(stack, [0, 0])
        if blocks - was[1] >= count:
            grown.append((size - was[0], blocks - was[1], stack))
    for size, blocks, stack in sorted(grown, reverse=True):
        print(f"{size} bytes in {blocks} blocks more:")
        print("    " + stack.replace("\n", "\n    "))
    if not grown:
        print("nothing grew")


if __name__ == "__main__":
    main()
