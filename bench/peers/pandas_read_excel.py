#!/usr/bin/python3
"""The peer of the engine's workbook load: pandas' read_excel of one workbook's first sheet.

    pandas_read_excel.py INPUT.xlsx

Prints one JSON line: {"phases": {"read_excel": ms}, "ms": total, "rows": data rows}.
"""
import json
import sys
import time

import pandas as pd


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    started = time.perf_counter()
    table = pd.read_excel(sys.argv[1], sheet_name=0, engine="openpyxl")
    ms = (time.perf_counter() - started) * 1000
    print(json.dumps({"phases": {"read_excel": round(ms, 1)}, "ms": round(ms, 1),
                      "rows": len(table)}))


if __name__ == "__main__":
    main()
