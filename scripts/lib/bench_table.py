#!/usr/bin/env python3
"""Writes the benchmark table (Markdown) from vok_bench's JSON results.

    bench_table.py RESULTS.json OUT.md [README.md]

With README.md, also replaces the part of it between the lines
"<!-- bench:begin -->" and "<!-- bench:end -->" with the date, the machine
and the targets.

Takes the medians of the repetitions (or the single run), one row per
workload and size, with the ratios of the Vok combo box to Motif's XmComboBox
and to the floor, and the targets with their measured ratios.
"""
import json
import os
import platform
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        workload, kind = parts[0], parts[1]
        arg = ""
        if len(parts) > 2 and (parts[2].isdigit() or parts[2].startswith("twm:")):
            arg = parts[2]
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        entry = {"us": b["real_time"] * scale, "error": b.get("error_occurred", False)}
        for key in ("heap_per_box", "rss_per_box", "cmp_per_item", "cmp_over_bound",
                    "cmp_worst_excess", "cmp_bound_final"):
            if key in b:
                entry[key] = b[key]
        rows[(workload, arg, kind)] = entry
    return data.get("context", {}), rows


def fmt_time(us):
    if us >= 10000:
        return f"{us / 1000:.1f} ms"
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    return f"{us:.1f} µs"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def fmt_ratio(r):
    return "–" if r is None else f"{r:.2f}"


def machine(context):
    pretty = "Linux"
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    pretty = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    cpus = context.get("num_cpus", os.cpu_count())
    kind = os.environ.get("VOK_BENCH_MACHINE")
    if kind:
        return kind
    return f"{platform.machine()} with {cpus} CPUs, {pretty}, Xvfb"


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    context, rows = load(sys.argv[1])

    def t(workload, arg, kind, key="us"):
        e = rows.get((workload, arg, kind))
        if e is None or e["error"]:
            return None
        return e.get(key)

    out = []
    date = context.get("date", "")
    out.append("# Benchmarks: the Vok combo box beside Motif's XmComboBox and the floor\n")
    out.append(f"Taken {date} on {machine(context)} by `scripts/bench` "
               "(Release build, real time, medians of 3 repetitions, one run for N = 100 000; "
               "one process on one private X server).\n")
    out.append("*vok* is this library's combo box, *motif* Motif 2.3's XmComboBox "
               "(XmCreateDropDownComboBox; XmCreateDropDownList when read-only), *floor* the "
               "raw parts: a bare XmTextField and an override shell holding a scrolled XmList. "
               "The workloads are described at the top of `bench/combobox_bench.cpp`, "
               "`bench/dropdown_bench.cpp` and `bench/typeahead_bench.cpp`.\n")

    # Targets.
    out.append("## Targets (N = 10 000 unless said)\n")
    targets_at = len(out)
    out.append("| target | measured | met |")
    out.append("|---|---|---|")

    def target(name, value, limit, text=None):
        met = "–" if value is None else ("yes" if value <= limit else "no")
        out.append(f"| {name} | {text or fmt_ratio(value)} | {met} |")

    target("keystroke to idle ≤ 1.2 × motif",
           ratio(t("Keystroke", "10000", "vok"), t("Keystroke", "10000", "motif")), 1.2)
    flat = ratio(t("Keystroke", "100000", "vok"), t("Keystroke", "1000", "vok"))
    target("keystroke flat from 1 000 to 100 000 items (vok 100 000 / vok 1 000)", flat, 1.2)
    target("keystroke at 100 000 items ≤ 1.2 × motif",
           ratio(t("Keystroke", "100000", "vok"), t("Keystroke", "100000", "motif")), 1.2)
    target("keystroke that selects or deselects the item ≤ 1.2 × motif",
           ratio(t("KeystrokeSelect", "10000", "vok"), t("KeystrokeSelect", "10000", "motif")),
           1.2)
    target("add one by one ≤ 1.2 × floor (XmListAddItem)",
           ratio(t("AddOneByOne", "10000", "vok"), t("AddOneByOne", "10000", "floor")), 1.2)
    out.append(f"| (motif's combo box there: {fmt_ratio(ratio(t('AddOneByOne', '10000', 'motif'), t('AddOneByOne', '10000', 'floor')))} × floor) | | |")
    target("add in one call ≤ 1.05 × floor (XmListAddItems)",
           ratio(t("AddInOneCall", "10000", "vok"), t("AddInOneCall", "10000", "floor")), 1.05)
    over = t("SortedInsert", "10000", "vok", "cmp_over_bound")
    worst = t("SortedInsert", "10000", "vok", "cmp_worst_excess")
    out.append("| sorted insertion: at most floor(log2 n) + 1 comparisons per item | "
               + ("–" if over is None else
                  f"{int(over)} insertions over the bound (worst: {int(worst):+d}); "
                  f"{t('SortedInsert', '10000', 'vok', 'cmp_per_item'):.1f} per item")
               + " | " + ("–" if over is None else ("yes" if over == 0 else "no")) + " |")
    target("sorted insertion ≤ 1.2 × floor (XmListAddItemUnselected at the position)",
           ratio(t("SortedInsert", "10000", "vok"), t("SortedInsert", "10000", "floor")), 1.2)
    target("create + realize + destroy ≤ motif",
           ratio(t("CreateDestroy", "", "vok"), t("CreateDestroy", "", "motif")), 1.0)
    target("heap per combo box ≤ motif",
           ratio(t("Memory", "", "vok", "heap_per_box"), t("Memory", "", "motif", "heap_per_box")),
           1.0)
    target("resident memory per combo box ≤ motif",
           ratio(t("Memory", "", "vok", "rss_per_box"), t("Memory", "", "motif", "rss_per_box")),
           1.0)
    target("first-letter key at 100 000 items ≤ 1.5 × floor",
           ratio(t("TypeAheadFirst", "100000", "vok"), t("TypeAheadFirst", "100000", "floor")),
           1.5)
    target("two-character type-ahead at 100 000 items ≤ 1.5 × floor",
           ratio(t("TypeAheadTwo", "100000", "vok"), t("TypeAheadTwo", "100000", "floor")), 1.5)
    for twm in ("0", "1"):
        wm = "under twm" if twm == "1" else "without a window manager"
        target(f"popup (click) to MapNotify ≤ 0.7 × motif, {wm}",
               ratio(t("PopupClick", "twm:" + twm, "vok"), t("PopupClick", "twm:" + twm, "motif")),
               0.7)
    out.append("")
    targets = out[targets_at:]

    # Every row.
    out.append("## All measurements\n")
    out.append("| workload | N | vok | motif | floor | vok / motif | vok / floor |")
    out.append("|---|---|---|---|---|---|---|")
    seen = []
    for (workload, arg, _kind) in rows:
        if (workload, arg) not in seen:
            seen.append((workload, arg))
    for workload, arg in seen:
        v, m, f = (t(workload, arg, k) for k in ("vok", "motif", "floor"))
        cells = [fmt_time(x) if x is not None else "–" for x in (v, m, f)]
        out.append(f"| {workload} | {arg} | {cells[0]} | {cells[1]} | {cells[2]} | "
                   f"{fmt_ratio(ratio(v, m))} | {fmt_ratio(ratio(v, f))} |")
    out.append("")
    out.append("Memory per box (of 1 000, after one box of each kind was made first):\n")
    out.append("| kind | heap | resident |")
    out.append("|---|---|---|")
    for kind in ("vok", "motif", "floor"):
        h, r = t("Memory", "", kind, "heap_per_box"), t("Memory", "", kind, "rss_per_box")
        out.append(f"| {kind} | {'–' if h is None else f'{h / 1024:.1f} KiB'} | "
                   f"{'–' if r is None else f'{r / 1024:.1f} KiB'} |")
    out.append("")
    out.append("Resident memory grows only where the heap takes pages it never had: the "
               "kinds run in the order vok, motif, floor, and later ones reuse pages that "
               "earlier ones freed, so that column favours the later kinds; the heap column "
               "counts the bytes in use.\n")
    out.append("Comparisons of the sorted insertion (counted through a sorting callback that "
               "compares as the built-in search does):\n")
    out.append("| N | per item | insertions over floor(log2 n) + 1 |")
    out.append("|---|---|---|")
    for n in ("100", "1000", "10000", "100000"):
        c = t("SortedInsert", n, "vok", "cmp_per_item")
        o = t("SortedInsert", n, "vok", "cmp_over_bound")
        if c is not None:
            out.append(f"| {n} | {c:.2f} | {int(o)} |")
    out.append("")
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out))

    if len(sys.argv) == 4:
        with open(sys.argv[3]) as f:
            readme = f.read()
        begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
        if begin in readme and end in readme:
            head, rest = readme.split(begin, 1)
            _, tail = rest.split(end, 1)
            quoted = [f"Taken {date[:10]} on {machine(context)}, by `scripts/bench`; "
                      "every measurement is in [doc/bench.md](doc/bench.md).", ""] + targets
            with open(sys.argv[3], "w") as f:
                f.write(head + begin + "\n" + "\n".join(quoted) + end + tail)


if __name__ == "__main__":
    main()
