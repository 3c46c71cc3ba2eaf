"""The pipeline bench's table of one pipeline's runs and the targets the engine is held to."""

# The aims the engine is held to, on each pipeline at the largest size.
PANDAS_RATIO_LIMIT = 0.4  # total, Plenwick / pandas
DUCKDB_RATIO_LIMIT = 1.0  # total, Plenwick (less its XLSX export) / DuckDB on every core
RSS_LIMIT = 3.0  # peak memory / CSV file size
GROWTH_LIMIT = 4.2  # total(1M) / total(250k); other sizes scale it by their row ratio
SPEED_UP_LIMIT = 4.0  # a filter or group stage, one thread / every core
GAP_LIMIT_MS = 50.0
WINDOW_LIMIT = 1.15  # the run dialog's run / the headless run, in time and in memory
XLSX_LOAD_LIMIT = 3.0  # a workbook's load / the same rows' load as CSV, on every core
SCALED_STAGES = ("filter", "group")


def cell(value, digits=1):
    if value is None:
        return "-"
    if isinstance(value, str):
        return value
    return "%.*f" % (digits, value)


def rows_label(rows):
    for unit, name in ((1000000, "M"), (1000, "k")):
        if rows >= unit and rows % unit == 0:
            return "%d%s" % (rows // unit, name)
    return str(rows)


def ratio(a, b, digits=3):
    return round(a / b, digits) if a is not None and b else None


def stage_ms(result, index):
    return next((x["ms"] for x in result["stages"] if x["index"] == index), None)


def speed_up(size, index):
    """A stage's time on one thread over its time on every core."""
    ours = size["plenwick"]
    if "csv" not in ours or "csv1" not in ours:
        return None
    return ratio(stage_ms(ours["csv1"], index), stage_ms(ours["csv"], index), 2)


def duckdb_ratio(size, kind):
    peer = "duckdb" if kind == "csv" else "duckdb1"
    ours = size["plenwick"].get(kind)
    if ours is None or peer not in size:
        return None
    return ratio(ours["totalLessXlsxMs"], size[peer]["ms"])


def memory_ratio(size, peer):
    ours = size["plenwick"].get("csv")
    if ours is None or peer not in size:
        return None
    return ratio(ours["peakRssKb"], size[peer]["peakRssKb"], 2)


def window_ratios(size):
    """(time, memory) of the run dialog's run over the headless run on every core."""
    ours = size["plenwick"].get("csv")
    if ours is None or "window" not in size:
        return None, None
    return (ratio(size["window"]["ms"], ours["totalMs"], 2),
            ratio(size["window"]["peakRssKb"], ours["peakRssKb"], 2))


def xlsx_load_ratio(size, kind):
    """A workbook's load over the CSV file's, on the same cores."""
    ours = size["plenwick"]
    csv = "csv1" if kind == "xlsx1" else "csv"
    if not kind.startswith("xlsx") or kind not in ours or csv not in ours:
        return None
    return ratio(ours[kind]["loadMs"], ours[csv]["loadMs"], 2)


def read_excel_ms(sizes, size):
    """pandas' read_excel of the size's workbook: measured, or scaled by rows from the largest
    size it ran at; (ms, whether scaled)."""
    if "readExcel" in size:
        return size["readExcel"]["ms"], False
    measured = [s for s in sizes if "readExcel" in s and s["rows"] < size["rows"]]
    if not measured:
        return None, False
    base = measured[-1]
    return base["readExcel"]["ms"] * size["rows"] / base["rows"], True


def phase_names(sizes, peers):
    names = []
    for size in sizes:
        for peer in peers:
            for phase in size.get(peer, {}).get("phases", {}):
                if phase not in names:
                    names.append(phase)
    return names


def print_pipeline(name, result):
    sizes = result["sizes"]
    columns = []  # (heading, Plenwick's result or None, size, input kind)
    for size in sizes:
        for kind in ("csv", "csv1", "xlsx", "xlsx1"):
            if kind.startswith("xlsx") and kind not in size["plenwick"]:
                continue
            heading = kind.rstrip("1") + " 1 core" if kind.endswith("1") else kind
            columns.append(("%s %s" % (rows_label(size["rows"]), heading),
                            size["plenwick"].get(kind), size, kind))
    table = []

    def row(label, pick, digits=1, needs_run=True):
        table.append([label] + [cell(pick(r, s, k) if r is not None or not needs_run else None,
                                     digits) for _, r, s, k in columns])

    def peer_row(label, peers, pick, digits=1):
        """A row of the peer run that `peers` names for an input kind."""
        row(label, lambda r, s, k: pick(s[peers[k]]) if peers.get(k) in s else None, digits,
            False)

    def save_ms(result, name):
        return next((save["ms"] for save in result["save"] if save["file"] == name), None)

    row("load read", lambda r, s, k: r["load"]["read"])
    row("load preprocess", lambda r, s, k: r["load"]["preprocess"])
    row("load build", lambda r, s, k: r["load"]["build"])
    row("load total", lambda r, s, k: r.get("loadMs"))
    row("load / CSV load", lambda r, s, k: xlsx_load_ratio(s, k), 2)
    if any(read_excel_ms(sizes, s)[0] is not None for s in sizes):
        row("pandas read_excel ms (~ scaled)", lambda r, s, k: (
            "%s%.0f" % ("~" if read_excel_ms(sizes, s)[1] else "", read_excel_ms(sizes, s)[0])
            if k == "xlsx" and read_excel_ms(sizes, s)[0] is not None else None), 0)
        row("load / pandas read_excel", lambda r, s, k: ratio(
            r.get("loadMs"), read_excel_ms(sizes, s)[0]) if k == "xlsx" else None, 3)
    for index, stage in enumerate(result["stages"]):
        row("%d %s (%s)" % (index + 1, stage["name"], stage["type"]),
            lambda r, s, k, i=index: stage_ms(r, i))
    row("main exports", lambda r, s, k: r["mainExportsMs"])
    files = []
    for _, r, _, _ in columns:
        for save in (r or {}).get("save", []):
            if save["file"] not in files:
                files.append(save["file"])
    for file in files:
        row("save " + file, lambda r, s, k, n=file: save_ms(r, n))
    row("total ms *", lambda r, s, k: r["totalMs"])
    if any(file.endswith(".xlsx") for file in files):
        row("total less XLSX export", lambda r, s, k: r["totalLessXlsxMs"])
    row("peak RSS MB", lambda r, s, k: r["peakRssKb"] / 1024)
    row("peak RSS / CSV size", lambda r, s, k: r["peakRssKb"] * 1024 / s["csvBytes"], 2)
    for index, stage in enumerate(result["stages"]):
        if stage["type"] in SCALED_STAGES:
            row("stage %d speed-up (1 core / all)" % (index + 1),
                lambda r, s, k, i=index: speed_up(s, i) if k == "csv" else None, 2)
    for title, peers in (("pandas (one core)", {"csv": "pandas"}),
                         ("duckdb", {"csv": "duckdb", "csv1": "duckdb1"}),
                         ("run dialog", {"csv": "window"})):
        peer_row("%s total ms" % title, peers, lambda p: p["ms"])
        for phase in phase_names(sizes, list(peers.values())):
            peer_row("  %s %s" % (title, phase), peers, lambda p, n=phase: p["phases"].get(n))
        peer_row("%s peak RSS MB" % title, peers, lambda p: p["peakRssKb"] / 1024)
    row("Plenwick / pandas", lambda r, s, k: ratio(r["totalMs"], s["pandas"]["ms"])
        if k in ("csv", "csv1") and "pandas" in s else None, 2)
    row("Plenwick - xlsx / DuckDB", lambda r, s, k: duckdb_ratio(s, k)
        if k in ("csv", "csv1") else None, 2)
    row("peak RSS / pandas'", lambda r, s, k: memory_ratio(s, "pandas") if k == "csv" else None,
        2)
    row("peak RSS / DuckDB's", lambda r, s, k: memory_ratio(s, "duckdb") if k == "csv" else None,
        2)
    row("run dialog / headless time", lambda r, s, k: window_ratios(s)[0]
        if k == "csv" else None, 2)
    row("run dialog / headless RSS", lambda r, s, k: window_ratios(s)[1]
        if k == "csv" else None, 2)
    row("event-loop gap ms", lambda r, s, k: r.get("largestGapMs"))

    print("== %s" % name)
    headings = ["rows, input (ms unless named)"] + [heading for heading, _, _, _ in columns]
    widths = [max(len(line[i]) for line in table + [headings]) for i in range(len(headings))]
    for line in [headings] + table:
        if line is not headings and all(c == "-" for c in line[1:]):
            continue
        print("  ".join(c.ljust(widths[0]) if i == 0 else c.rjust(widths[i])
                        for i, c in enumerate(line)))
    print("* total = load read + preprocess + build + stages + main exports + saves "
          "(load start to the last file produced; the copy into the output folder not included)")
    print("  DuckDB writes no XLSX file: its ratios set the engine's total less the XLSX export "
          "against DuckDB's total; the one-core column holds DuckDB on one thread")


def targets(result, threads, baseline):
    """The targets of one pipeline at its largest size. `baseline` is an earlier run's result
    of the pipeline, or None when none was given."""
    largest = result["sizes"][-1]
    ours = largest["plenwick"].get("csv")
    rows = largest["rows"]
    found = []

    def target(name, value, limit, passed):
        found.append({"target": name, "value": value, "limit": limit,
                      "pass": None if value is None else passed})

    pandas = ratio(ours["totalMs"], largest["pandas"]["ms"]) if ours and "pandas" in largest \
        else None
    target("total at %d rows <= %.1fx pandas'" % (rows, PANDAS_RATIO_LIMIT), pandas,
           PANDAS_RATIO_LIMIT, pandas is not None and pandas <= PANDAS_RATIO_LIMIT)
    duck = duckdb_ratio(largest, "csv")
    target("total at %d rows (less an XLSX export) <= DuckDB's" % rows, duck,
           DUCKDB_RATIO_LIMIT, duck is not None and duck <= DUCKDB_RATIO_LIMIT)
    memory = round(ours["peakRssKb"] * 1024 / largest["csvBytes"], 2) if ours else None
    target("peak RSS at %d rows <= %.0fx the CSV size" % (rows, RSS_LIMIT), memory, RSS_LIMIT,
           memory is not None and memory <= RSS_LIMIT)
    for peer, title in (("pandas", "pandas'"), ("duckdb", "DuckDB's")):
        below = memory_ratio(largest, peer)
        target("peak RSS at %d rows below %s" % (rows, title), below, 1.0,
               below is not None and below < 1.0)
    grown = result["growth"]
    if grown:
        limit = round(GROWTH_LIMIT / 4 * grown["rowRatio"], 3)
        target("growth %d -> %d rows <= %.3g" % (grown["from"], grown["to"], limit),
               grown["ratio"], limit, grown["ratio"] <= limit)
    else:
        target("growth (needs two sizes)", None, GROWTH_LIMIT, False)
    for index, stage in enumerate(result["stages"]):
        if stage["type"] in SCALED_STAGES:
            faster = speed_up(largest, index)
            target("stage %d (%s) >= %.0fx faster on %d threads than on 1" % (
                index + 1, stage["type"], SPEED_UP_LIMIT, threads), faster, SPEED_UP_LIMIT,
                faster is not None and faster >= SPEED_UP_LIMIT)
    gap = ours.get("largestGapMs") if ours else None
    target("event-loop gap at %d rows < %.0f ms" % (rows, GAP_LIMIT_MS), gap, GAP_LIMIT_MS,
           gap is not None and gap < GAP_LIMIT_MS)
    if "xlsx" in largest["plenwick"]:
        loaded = xlsx_load_ratio(largest, "xlsx")
        target("XLSX load at %d rows <= %.0fx the CSV load" % (rows, XLSX_LOAD_LIMIT), loaded,
               XLSX_LOAD_LIMIT, loaded is not None and loaded <= XLSX_LOAD_LIMIT)
        workbook = largest["plenwick"]["xlsx"]
        held = round(workbook["peakRssKb"] * 1024 / largest["csvBytes"], 2)
        target("XLSX run's peak RSS at %d rows <= %.0fx the CSV size" % (rows, RSS_LIMIT), held,
               RSS_LIMIT, held <= RSS_LIMIT)
    if "window" in largest:
        for value, what in zip(window_ratios(largest), ("time", "peak RSS")):
            target("run dialog's %s at %d rows <= %.2fx the headless run's" % (
                what, rows, WINDOW_LIMIT), value, WINDOW_LIMIT,
                value is not None and value <= WINDOW_LIMIT)
    if baseline is not None:
        before = next((s for s in baseline.get("sizes", []) if s["rows"] == rows), None)
        then = (before or {}).get("plenwick", {}).get("csv1", {}).get("totalMs")
        now = largest["plenwick"].get("csv1", {}).get("totalMs")
        slower = ratio(now, then, 2)
        target("one core at %d rows no slower than the baseline" % rows, slower, 1.0,
               slower is not None and slower <= 1.0)
    return found


def print_targets(document):
    for name, result in document["pipelines"].items():
        grown = result["growth"]
        if grown:
            print("%s: growth %d -> %d rows: %.2fx for %.2gx the rows" % (
                name, grown["from"], grown["to"], grown["ratio"], grown["rowRatio"]))
    for name, result in document["pipelines"].items():
        for found in result["targets"]:
            verdict = "n/a" if found["pass"] is None else ("PASS" if found["pass"] else "MISS")
            print("%-4s %s: %s: %s" % (verdict, name, found["target"], cell(found["value"], 2)))
