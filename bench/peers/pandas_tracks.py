#!/usr/bin/python3
"""The pandas peer of the engine benchmark: the work of bench/pipeline/tracks_pipeline.json.

    pandas_tracks.py INPUT.csv OUTDIR

Writes output.xlsx (one sheet a genre, as the engine's workbook; the pandas way of cells and
header) and top30.csv (the same rows, byte for byte the engine's) into OUTDIR, and prints
one JSON line: {"phases": {name: ms, ...}, "ms": total}, the total running from the start of
reading the CSV to the last file written. Phases: load, remove_duplicates, sort, top30,
export_csv, export_xlsx.
"""
import json
import os

import numpy as np
import pandas as pd

from engine_text import general_text, read_table, start, write_csv

TEXT_COLUMNS = ["track_name", "track_artist", "playlist_genre", "playlist_subgenre"]
EXPORTED = ["track_name", "playlist_genre", "track_artist", "track_popularity"]


def main():
    source, folder, phases = start(__doc__)

    tracks = read_table(source, TEXT_COLUMNS)
    phases.done("load")

    # Each name's first row, names in order of first rows.
    tracks = tracks.drop_duplicates("track_name", keep="first", ignore_index=True)
    phases.done("remove_duplicates")

    tracks = tracks.sort_values("track_popularity", ascending=False, kind="stable",
                                ignore_index=True)
    phases.done("sort")

    # The first 30 rows of each genre, genre by genre in order of first rows.
    top = tracks.groupby("playlist_genre", sort=False).head(30)
    first_seen = pd.factorize(top["playlist_genre"])[0]
    top = top.iloc[np.argsort(first_seen, kind="stable")][EXPORTED]
    phases.done("top30")

    texts = top.assign(track_popularity=general_text(top["track_popularity"]))
    write_csv(texts, os.path.join(folder, "top30.csv"))
    phases.done("export_csv")

    with pd.ExcelWriter(os.path.join(folder, "output.xlsx"), engine="xlsxwriter",
                        engine_kwargs={"options": {"strings_to_urls": False}}) as writer:
        for genre, rows in top.groupby("playlist_genre", sort=False):
            rows.to_excel(writer, sheet_name=genre, index=False)
    phases.done("export_xlsx")

    print(json.dumps(phases.report()))


if __name__ == "__main__":
    main()
