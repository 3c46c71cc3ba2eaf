#!/usr/bin/python3
"""Writes a narrow table for the memory bench: ROWS rows of six short columns, as CSV.

    generate_narrow.py ROWS OUT.csv

The same ROWS always give the same file (about 47 bytes a row). The columns are those of the
first sample pipeline's tracks: track_name (about 60% distinct), track_artist (5,000 values),
track_popularity (0 to 100), playlist_genre (6 values), playlist_subgenre (24 values) and
energy (three decimals). narrow_memory_pipeline.json beside it runs the first sample
pipeline's stages over it (remove duplicates, sort, top 30 per genre, one workbook):

    plenwick-dev run bench/pipeline/narrow_memory_pipeline.json OUT.csv OUTDIR --timings
"""
import random
import sys

WORDS = ["Red", "Sky", "Blue", "Echo", "Dust", "Gold", "Rain", "Moon", "Fire", "Salt",
         "Iron", "Wild", "Neon", "Dawn", "Tide", "Ash", "Jade", "Mist", "Sun", "Glass"]
GENRES = ["pop", "rock", "rap", "latin", "r&b", "edm"]
SUBGENRES = [g + " " + s for g in GENRES for s in ["hits", "indie", "classic", "new wave"]]
SYLLABLES = ["ka", "lo", "mi", "ren", "vo", "ta", "shi", "nu", "dex", "ro", "la", "zen"]


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(20261217 + count)
    artists = ["".join(rng.choice(SYLLABLES) for _ in range(3)).title() for _ in range(5000)]
    names = max(1, count * 9 // 10)
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("track_name,track_artist,track_popularity,playlist_genre,"
                  "playlist_subgenre,energy\n")
        for _ in range(count):
            n = rng.randrange(names)
            name = "%s %s %d" % (WORDS[n % 20], WORDS[n // 20 % 20], n // 400)
            out.write("%s,%s,%d,%s,%s,%.3f\n" % (name, rng.choice(artists), rng.randint(0, 100),
                      rng.choice(GENRES), rng.choice(SUBGENRES), rng.random()))


if __name__ == "__main__":
    main()
