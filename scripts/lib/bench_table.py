#!/usr/bin/env python3
"""Writes the benchmark table (Markdown) from vok_bench's rounds (JSON).

    bench_table.py RESULTS.json OUT.md [README.md]
    bench_table.py --check RESULTS.json
    bench_table.py --merge RESULTS.json PART.json...

With README.md, also replaces the part of it between the lines
"<!-- bench:begin -->" and "<!-- bench:end -->" with the date, the machine
and the targets.  With --check, only checks that the results are
well-formed (every workload measured in every round by every kind, with
finite values) and prints the workloads; the exit status says.  With
--merge, writes the results of several runs of vok_bench (scripts/bench runs
the workloads that want a process of their own apart) as one.

Every kind of a workload was measured once a round, the kinds in turn, so a
ratio is taken per round and then summed up by its median and its middle
half (25th to 75th percentile).  A target is met when the upper end of the
middle half meets it, missed when even the lower end does not, and open
(within the noise) in between.
"""
import json
import math
import os
import platform
import sys

KINDS = ("vok", "motif", "floor")
# The accessibility bridge's workloads (bench/a11y_bench.cpp): vok without the
# bridge beside a11y, the same box with the bridge on and a listener.
# (name, arg, what it is, its target's words or None)
BRIDGE = (("A11yKeystroke", "10000", "keystroke to idle (Keystroke/10000: the text and the caret)",
           "keystroke to idle"),
          ("A11yKeystrokeSelect", "10000",
           "selecting keystroke (KeystrokeSelect/10000: the selection too)", None),
          ("A11yPopupClick", "", "popup (click) to MapNotify (PopupClick: the list expanded)",
           "popup (click) to MapNotify"))


def quantile(values, q):
    """The q-quantile, interpolated between the closest ranks."""
    xs = sorted(values)
    if not xs:
        return None
    pos = (len(xs) - 1) * q
    lo = math.floor(pos)
    hi = min(lo + 1, len(xs) - 1)
    return xs[lo] + (xs[hi] - xs[lo]) * (pos - lo)


class Spread:
    """Median and middle half of a list of values."""

    def __init__(self, values):
        self.values = [v for v in values if v is not None]
        self.median = quantile(self.values, 0.5)
        self.low = quantile(self.values, 0.25)
        self.high = quantile(self.values, 0.75)

    def __bool__(self):
        return self.median is not None


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for w in data["workloads"]:
        rows[(w["name"], w["arg"])] = w
    return data.get("context", {}), data["workloads"], rows


def check(path):
    """Problems of a results file, as a list of strings."""
    try:
        context, workloads, _ = load(path)
    except (OSError, ValueError, KeyError) as e:
        return [f"{path}: {e}"]
    problems = []
    if not workloads:
        problems.append("no workloads")
    for w in workloads:
        name = f"{w.get('name')}/{w.get('arg')}"
        if w.get("error"):
            problems.append(f"{name}: {w['error']}")
            continue
        rounds = w.get("rounds", 0)
        if rounds < 1:
            problems.append(f"{name}: no rounds")
        kinds = w.get("kinds", {})
        if not kinds:
            problems.append(f"{name}: no kinds")
        for kind, values in kinds.items():
            if "us" not in values:
                problems.append(f"{name}: {kind} has no times")
            for key, series in values.items():
                if len(series) != rounds:
                    problems.append(f"{name}: {kind} {key}: {len(series)} values, {rounds} rounds")
                if any(v is None or not math.isfinite(v) for v in series):
                    problems.append(f"{name}: {kind} {key}: a value that is not a number")
                if key == "us" and any(v <= 0 for v in series):
                    problems.append(f"{name}: {kind}: a time that is not positive")
    return problems


def fmt_time(us):
    if us is None:
        return "–"
    if us >= 10000:
        return f"{us / 1000:.1f} ms"
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    return f"{us:.1f} µs"


def fmt_diff(us):
    if us is None:
        return "–"
    sign = "+" if us >= 0 else "−"
    a = abs(us)
    if a >= 10000:
        return f"{sign}{a / 1000:.1f} ms"
    if a >= 1000:
        return f"{sign}{a / 1000:.2f} ms"
    return f"{sign}{a:.1f} µs"


def fmt_spread(s, digits=2):
    if not s:
        return "–"
    return f"{s.median:.{digits}f} ({s.low:.{digits}f}–{s.high:.{digits}f})"


def fmt_bytes(b):
    if b is None:
        return "–"
    if abs(b) >= 1024 * 1024:
        return f"{b / 1024 / 1024:.1f} MiB"
    if abs(b) >= 10 * 1024:
        return f"{b / 1024:.1f} KiB"
    return f"{b:.0f} B"


def machine(context):
    kind = os.environ.get("VOK_BENCH_MACHINE")
    if kind:
        return kind
    pretty = "Linux"
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    pretty = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    cpus = context.get("num_cpus", os.cpu_count())
    return f"{platform.machine()} with {cpus} CPUs, {pretty}, Xvfb"


class Table:
    def __init__(self, rows):
        self.rows = rows

    def series(self, name, arg, kind, key="us"):
        w = self.rows.get((name, arg))
        if w is None or w.get("error"):
            return None
        return w["kinds"].get(kind, {}).get(key)

    def median(self, name, arg, kind, key="us"):
        s = self.series(name, arg, kind, key)
        return quantile(s, 0.5) if s else None

    def ratio(self, name, arg, kind, ref, key="us"):
        a, b = self.series(name, arg, kind, key), self.series(name, arg, ref, key)
        if not a or not b:
            return Spread([])
        return Spread([x / y if y else None for x, y in zip(a, b)])

    def diff(self, name, arg, kind, ref, key="us"):
        a, b = self.series(name, arg, kind, key), self.series(name, arg, ref, key)
        if not a or not b:
            return Spread([])
        return Spread([x - y for x, y in zip(a, b)])

    def extra(self, name, arg, kind, key):
        w = self.rows.get((name, arg))
        if w is None or w.get("error"):
            return None
        return w.get("extra", {}).get(kind, {}).get(key)


def verdict(spread, limit):
    """met, open or missed: the middle half against an upper limit."""
    if not spread:
        return "–"
    if spread.high <= limit:
        return "met"
    if spread.low > limit:
        return "missed"
    return "open"


def merge(out_path, part_paths):
    """The parts' workloads in one results file; the first part's context,
    the run's time summed."""
    context, workloads = None, []
    for path in part_paths:
        with open(path) as f:
            part = json.load(f)
        if context is None:
            context = dict(part["context"])
            context["seconds"] = 0
            context["processes"] = 0
        context["seconds"] += part["context"].get("seconds", 0)
        context["processes"] += 1
        workloads += part["workloads"]
    with open(out_path, "w") as f:
        json.dump({"context": context, "workloads": workloads}, f, indent=1)
        f.write("\n")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--merge":
        merge(sys.argv[2], sys.argv[3:])
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        problems = check(sys.argv[2])
        for p in problems:
            print(f"bench_table.py: {p}", file=sys.stderr)
        if not problems:
            _, workloads, _ = load(sys.argv[2])
            for w in workloads:
                print(f"{w['name']}/{w['arg']}: {w['rounds']} rounds of "
                      + ", ".join(w["kinds"]))
        sys.exit(1 if problems else 0)
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    context, workloads, rows = load(sys.argv[1])
    t = Table(rows)
    rounds = context.get("rounds", 0)

    out = []
    date = context.get("date", "")
    out.append("# Benchmarks: the Vok combo box beside Motif's XmComboBox and the floor\n")
    out.append(f"Taken {date} on {machine(context)} by `scripts/bench` "
               f"(Release build, real time, {rounds} interleaved rounds"
               f"{' (a quick run)' if context.get('quick') else ''}, "
               f"{context.get('seconds', 0) / 60:.1f} minutes; one process on one private X "
               "server, the soak in a process of its own after it, the accessibility bridge's "
               "workloads last, in a session bus of their own).\n")
    out.append("*vok* is this library's combo box, *motif* Motif 2.3's XmComboBox "
               "(XmCreateDropDownComboBox; XmCreateDropDownList when read-only), *floor* the "
               "raw parts doing the least the work asks for: a bare XmTextField and an "
               "override shell holding a scrolled XmList. The workloads are described at the "
               "top of the files of `bench/`.\n")
    out.append("Every workload measures its kinds in turn, round after round, the order "
               "rotated each round; its rounds are spread over the run in "
               f"{context.get('passes', 1)} passes over all the workloads, each pass making the kinds' "
               "boxes anew, with the holes earlier workloads left in the heap filled first and "
               "in an order rotated by the pass, so that no kind lays its data out scattered. "
               "A measurement is the median time of the pieces of a batch "
               "(25 keystrokes, or 25 pairs of a selecting key and the deselecting one after it, 5 popups, 20 boxes created and destroyed, the lists filled); "
               "workloads of short pieces measure each kind in four slices a round (the keystrokes in eight), those of "
               "lists up to 10 000 items in three (six for the add in one call), and a kind's value for the round is the mean "
               "of its slices. The kinds of a workload fill their lists from one and the same "
               "table of strings. A ratio is the median of the per-round ratios, "
               "with its middle half (25th to 75th percentile) in brackets; Δ is the median "
               "per-round difference. A target is *met* when the upper end of the middle half "
               "meets it, *missed* when the lower end does not, and *open* (within the noise) "
               "in between.\n")

    # Targets.
    out.append("## Targets (N = 10 000 unless said)\n")
    targets_at = len(out)
    out.append("| target | measured (middle half) | Δ | met | Motif's combo box there |")
    out.append("|---|---|---|---|---|")

    def target(text, name, arg, ref, limit, key="us", motif=False, delta=True, kind="vok"):
        r = t.ratio(name, arg, kind, ref, key)
        d = t.diff(name, arg, kind, ref, key) if delta else Spread([])
        second = "–"
        if motif:
            second = fmt_spread(t.ratio(name, arg, "motif", ref, key)) + f" × {ref}"
        out.append(f"| {text} | {fmt_spread(r)} | {fmt_diff(d.median) if d else '–'} | "
                   f"{verdict(r, limit)} | {second} |")

    target("keystroke to idle ≤ 1.2 × motif (no selection change)",
           "Keystroke", "10000", "motif", 1.2)
    target("keystroke to idle at 100 000 items ≤ 1.2 × motif",
           "Keystroke", "100000", "motif", 1.2)
    target("selecting keystroke ≤ 1.1 × floor (hash look-up, then XmListSelectPos or "
           "XmListDeselectAllItems)", "KeystrokeSelect", "10000", "floor", 1.1)
    target("selecting keystroke at 100 000 items ≤ 1.1 × floor",
           "KeystrokeSelect", "100000", "floor", 1.1)
    target("first-letter jump at 100 000 items ≤ 1.5 × floor (table of positions per letter, "
           "XmListSelectPos)", "FirstLetter", "100000", "floor", 1.5)
    target("first-letter key at 100 000 items ≤ 1.5 × floor (type-ahead texts, tables of "
           "positions)", "TypeAheadFirst", "100000", "floor", 1.5)
    target("two-character type-ahead at 100 000 items ≤ 1.5 × floor", "TypeAheadTwo", "100000",
           "floor", 1.5)
    target("sorted insertion ≤ 1.5 × floor (XmListAddItemUnselected at the known position, "
           "realized unmapped shells)", "SortedInsert", "10000", "floor", 1.5)
    over = t.extra("SortedInsert", "10000", "vok", "cmp_over_bound")
    worst = t.extra("SortedInsert", "10000", "vok", "cmp_worst_excess")
    per = t.extra("SortedInsert", "10000", "vok", "cmp_per_item")
    out.append("| sorted insertion: at most floor(log2 n) + 1 comparisons per item | "
               + ("–" if over is None else
                  f"{int(over)} insertions over the bound (worst: {int(worst):+d}); "
                  f"{per:.1f} per item")
               + " | | " + ("–" if over is None else ("met" if over == 0 else "missed"))
               + " | – |")
    target("add one by one ≤ 1.2 × floor (XmListAddItem)", "AddOneByOne", "10000", "floor",
           1.2, motif=True)
    target("add in one call ≤ 1.05 × floor (XmListAddItems)", "AddInOneCall", "10000", "floor",
           1.05, motif=True)
    target("create + realize + destroy ≤ 0.9 × motif", "CreateDestroy", "", "motif", 0.9)
    target("heap per combo box ≤ motif", "Memory", "", "motif", 1.0, key="heap_per_box",
           delta=False)
    target("resident memory per combo box ≤ motif", "Memory", "", "motif", 1.0,
           key="rss_per_box", delta=False)
    target("popup (click) to MapNotify ≤ 0.7 × motif, without a window manager",
           "PopupClick", "", "motif", 0.7)
    target("popup (click) to MapNotify ≤ 0.7 × motif, under twm", "PopupClick", "twm", "motif",
           0.7)
    for name, arg, _, words in BRIDGE:
        if words:
            target(f"{words}, the accessibility bridge on with a listener ≤ 1.3 × without a "
                   "bridge", name, arg, "vok", 1.3, kind="a11y")
    # Heap in use is counted to the byte; resident memory only to the page,
    # so a chunk's resident growth is a whole number of pages, and a
    # difference of one page between two chunks is below what it can tell.
    cycles = t.series("Soak", "", "vok", "cycles")
    page = os.sysconf("SC_PAGE_SIZE") / quantile(cycles, 0.5) if cycles else 0.0
    page *= 1 + 1e-9  # one page exactly, as the run divided it
    for key, what, limit in (("heap_per_cycle", "heap", 0.0),
                             ("rss_per_cycle", "resident memory", page)):
        d = t.diff("Soak", "", "vok", "motif", key)
        text = "–" if not d else (f"{d.median:+.1f} B ({d.low:+.1f} to {d.high:+.1f})")
        within = "" if not limit else f", to the page a chunk can show ({limit:.1f} B)"
        out.append(f"| soak: {what} growth per cycle ≤ motif's{within} (vok − motif) | {text} "
                   f"| | {verdict(d, limit)} | – |")
    out.append("")
    targets = out[targets_at:]

    # Big lists.
    out.append("## Big lists (100 000 items)\n")
    out.append("| workload | vok | motif | vok / motif (middle half) | Δ |")
    out.append("|---|---|---|---|---|")
    for name, text in (("ListShow", "arrow click to the list mapped and its first Expose "
                                    "handled"),
                       ("PageDown", "Page_Down with the list shown, to idle"),
                       ("Keystroke", "keystroke to idle (no selection change)")):
        r = t.ratio(name, "100000", "vok", "motif")
        d = t.diff(name, "100000", "vok", "motif")
        out.append(f"| {text} | {fmt_time(t.median(name, '100000', 'vok'))} | "
                   f"{fmt_time(t.median(name, '100000', 'motif'))} | {fmt_spread(r)} | "
                   f"{fmt_diff(d.median) if d else '–'} |")
    out.append("")

    # The accessibility bridge.
    out.append("## The accessibility bridge\n")
    out.append("The same Vok combo box without the bridge (*vok*: the benchmark process, which "
               "never loads it) and with the bridge on and a screen reader's listener on the "
               "accessibility bus (*a11y*: a second process of the benchmark, on the same X "
               "server, asked for its measurements in turn with the first's, round by round). "
               "The listener is Debian's pyatspi, the library Orca reads through, registered "
               "for every object, focus and window event; it counts what it hears and asks "
               "nothing back. Without a bridge every other workload runs: the benchmark "
               "process sets VOK_ACCESSIBILITY=0 for itself.\n")
    out.append("| workload | vok, no bridge | a11y, the bridge and a listener | a11y / vok "
               "(middle half) | Δ | events heard |")
    out.append("|---|---|---|---|---|---|")
    for name, arg, text, _ in BRIDGE:
        r, d = t.ratio(name, arg, "a11y", "vok"), t.diff(name, arg, "a11y", "vok")
        heard = t.extra(name, arg, "a11y", "events_heard")
        w = rows.get((name, arg))
        if w is not None and w.get("error"):
            out.append(f"| {text} | error: {w['error']} | | | | |")
            continue
        out.append(f"| {text} | {fmt_time(t.median(name, arg, 'vok'))} | "
                   f"{fmt_time(t.median(name, arg, 'a11y'))} | {fmt_spread(r)} | "
                   f"{fmt_diff(d.median) if d else '–'} | "
                   f"{'–' if heard is None else int(heard)} |")
    out.append("")

    # Soak.
    out.append("## Soak\n")
    soak = rows.get(("Soak", ""))
    if soak and not soak.get("error"):
        cycles = sum(soak["kinds"]["vok"]["cycles"])
        out.append(f"Create an editable box, fill it with 1 000 items, show and hide its list, "
                   f"type a key, destroy it: {int(cycles)} cycles of each kind, in "
                   f"{soak['rounds']} alternating chunks, in {soak['seconds']:.0f} s. Heap in "
                   "use (mallinfo2) and resident memory after malloc_trim, before and after "
                   "each chunk, the growth divided by the chunk's cycles.\n")
        out.append("| kind | time per cycle | heap per cycle (middle half) | resident per cycle "
                   "(middle half) | heap growth, all chunks | resident growth, all chunks |")
        out.append("|---|---|---|---|---|---|")
        for kind in ("vok", "motif"):
            v = soak["kinds"][kind]
            heap = sum(a - b for a, b in zip(v["heap_after"], v["heap_before"]))
            rss = sum(a - b for a, b in zip(v["rss_after"], v["rss_before"]))
            out.append(f"| {kind} | {fmt_time(quantile(v['us'], 0.5))} | "
                       f"{fmt_spread(Spread(v['heap_per_cycle']), 1)} B | "
                       f"{fmt_spread(Spread(v['rss_per_cycle']), 1)} B | {fmt_bytes(heap)} | "
                       f"{fmt_bytes(rss)} |")
        out.append("")
        out.append("The chunks' medians are the measure: a one-off jump of the heap (some "
                   "800 KiB, once a run) lands whole in the chunk of whichever kind runs then, "
                   "and in its sum.\n")
        v0, v1 = soak["kinds"]["vok"], soak["kinds"]["motif"]
        heap0 = min(v0["heap_before"][0], v1["heap_before"][0])
        rss0 = min(v0["rss_before"][0], v1["rss_before"][0])
        heap1 = max(v0["heap_after"][-1], v1["heap_after"][-1])
        rss1 = max(v0["rss_after"][-1], v1["rss_after"][-1])
        out.append(f"The process before the first chunk and after the last: heap in use "
                   f"{fmt_bytes(heap0)} → {fmt_bytes(heap1)}, resident {fmt_bytes(rss0)} → "
                   f"{fmt_bytes(rss1)}.\n")
    else:
        out.append("–\n")

    # Every row.
    out.append("## All measurements\n")
    out.append("Medians of the rounds; the ratios with their middle halves.\n")
    out.append("| workload | N | vok | motif | floor | vok / motif | Δ | vok / floor | Δ |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    for w in workloads:
        name, arg = w["name"], w["arg"]
        if any(name == b[0] for b in BRIDGE):
            continue  # in their own table above
        if w.get("error"):
            out.append(f"| {name} | {arg} | error: {w['error']} | | | | | | |")
            continue
        cells = [fmt_time(t.median(name, arg, k)) if k in w["kinds"] else "–" for k in KINDS]
        rm, dm = t.ratio(name, arg, "vok", "motif"), t.diff(name, arg, "vok", "motif")
        rf, df = t.ratio(name, arg, "vok", "floor"), t.diff(name, arg, "vok", "floor")
        out.append(f"| {name} | {arg} | {cells[0]} | {cells[1]} | {cells[2]} | "
                   f"{fmt_spread(rm)} | {fmt_diff(dm.median) if dm else '–'} | "
                   f"{fmt_spread(rf)} | {fmt_diff(df.median) if df else '–'} |")
    out.append("")
    out.append("Memory per box (boxes made in a fresh holder after one box of the kind; "
               "medians of the rounds):\n")
    out.append("| kind | heap | resident |")
    out.append("|---|---|---|")
    for kind in KINDS:
        h, r = t.median("Memory", "", kind, "heap_per_box"), t.median("Memory", "", kind,
                                                                      "rss_per_box")
        out.append(f"| {kind} | {fmt_bytes(h)} | {fmt_bytes(r)} |")
    out.append("")
    out.append("Comparisons of the sorted insertion (counted through a sorting callback that "
               "compares as the built-in search does):\n")
    out.append("| N | per item | insertions over floor(log2 n) + 1 |")
    out.append("|---|---|---|")
    for n in ("100", "1000", "10000", "100000"):
        c = t.extra("SortedInsert", n, "vok", "cmp_per_item")
        o = t.extra("SortedInsert", n, "vok", "cmp_over_bound")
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
            quoted = [f"Taken {date[:10]} on {machine(context)}, by `scripts/bench` "
                      f"({rounds} interleaved rounds: each ratio is the median of the "
                      "per-round ratios, with its middle half; *met* when the upper end of "
                      "the middle half meets the target, *open* when the target lies within "
                      "it); every measurement is in [doc/bench.md](doc/bench.md).", ""] + targets
            with open(sys.argv[3], "w") as f:
                f.write(head + begin + "\n" + "\n".join(quoted) + end + tail)


if __name__ == "__main__":
    main()
