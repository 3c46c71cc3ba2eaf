#!/usr/bin/python3
"""Writes the benchmark's input tables as CSV (the order and track tables also as XLSX).

    generate_inputs.py ROWS OUTDIR [--table orders|gifts|tracks] [--no-xlsx]

The same ROWS always give the same files: OUTDIR/<table>-ROWS.csv (and, for orders and
tracks, <table>-ROWS.xlsx: the orders workbook in inline strings, as a streaming writer
makes it, the tracks workbook with a shared string table, as a spreadsheet program saves it).

orders (the default), ROWS x 12 columns: customer (about 100,000 distinct texts), region
(12 values), product (about 2,000 values), status (5 values), quantity (always set), price,
discount, rating and weight (about 2.5% empty each, so about 2% of the number cells),
ordered ("dd.MM.yyyy HH:mm") and shipped ("yyyy/MM/dd") as date texts, and notes, a long
text that sometimes holds commas, quotes and accents.

gifts, ROWS x 12 columns, about 162 bytes a row: order_id (distinct), customer (about
100,000 distinct names), city (20 values), channel (4 values), product (about 2,000 values),
quantity (1 to 20, always set), unit_price and rating (about 2.5% empty), discount (about
30% empty), ordered and delivered ("dd/MM/yyyy"), and note, 60 characters that hold "gift"
in some letter case in about 30% of the rows, sometimes commas, quotes and accents.

tracks, ROWS x 6 short columns, about 45 bytes a row: track_name (about 60% of the rows
distinct), track_artist (400 values), track_popularity (0 to 100), playlist_genre (6
values), playlist_subgenre (19 values, each of one genre) and energy (two decimals).
"""
import csv
import datetime
import os
import random
import sys

HEADER = ["customer", "region", "product", "status", "quantity", "price", "discount",
          "rating", "weight", "ordered", "shipped", "notes"]
REGIONS = ["North", "South", "East", "West", "Central", "Coastal", "Highlands", "Lowlands",
           "Islands", "Metro", "Valley", "Plains"]
STATUSES = ["new", "paid", "shipped", "returned", "cancelled"]
ADJECTIVES = ["Compact", "Deluxe", "Rugged", "Smart", "Classic", "Eco", "Turbo", "Mini",
              "Ultra", "Basic", "Pro", "Nordic", "Urban", "Solar", "Silent", "Royal", "Swift",
              "Prime", "Lunar", "Vivid"]
NOUNS = ["Kettle", "Lamp", "Chair", "Backpack", "Blender", "Drill", "Heater", "Speaker",
         "Router", "Monitor", "Tent", "Bottle", "Jacket", "Scooter", "Camera", "Desk",
         "Toaster", "Printer", "Helmet", "Watch"]
WORDS = ["customer", "asked", "for", "delivery", "before", "noon", "gift", "wrap", "please",
         "fragile", "handle", "with", "care", "call", "on", "arrival", "leave", "at", "door",
         "second", "order", "this", "month", "discount", "applied", "invoice", "attached",
         "café", "Müller", "façade", "naïve", "spare", "parts", "included", "backorder"]
EXPRESS = ["express", "Express", "EXPRESS", "eXpress"]
START = datetime.datetime(2019, 1, 1)
SPAN_MINUTES = 6 * 365 * 24 * 60


def note(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(12, 28))]
    if rng.random() < 0.6:
        words.insert(rng.randrange(len(words)), rng.choice(EXPRESS))
    text = " ".join(words)
    if rng.random() < 0.15:
        text = text.replace(" ", ", ", 2)
    if rng.random() < 0.05:
        text = 'said "' + text + '"'
    return text


def maybe_empty(rng, text):
    return "" if rng.random() < 0.025 else text


def rows(count):
    rng = random.Random(20261215 + count)
    products = ["%s %s %d" % (rng.choice(ADJECTIVES), rng.choice(NOUNS), n % 5 + 1)
                for n in range(2000)]
    for _ in range(count):
        ordered = START + datetime.timedelta(minutes=rng.randrange(SPAN_MINUTES))
        shipped = ordered + datetime.timedelta(days=rng.randint(0, 20))
        yield [
            "C%06d" % rng.randrange(100000),
            rng.choice(REGIONS),
            rng.choice(products),
            rng.choice(STATUSES),
            str(rng.randint(1, 50)),
            maybe_empty(rng, "%.2f" % rng.uniform(0.5, 900)),
            maybe_empty(rng, "%.2f" % rng.choice([0, 0, 0, 0.05, 0.1, 0.15, 0.25])),
            maybe_empty(rng, "%.1f" % rng.uniform(1, 5)),
            maybe_empty(rng, "%.3f" % rng.uniform(0.05, 40)),
            ordered.strftime("%d.%m.%Y %H:%M"),
            shipped.strftime("%Y/%m/%d"),
            note(rng),
        ]


GIFT_HEADER = ["order_id", "customer", "city", "channel", "product", "quantity", "unit_price",
               "discount", "rating", "ordered", "delivered", "note"]
CITIES = ["Amberley", "Brightwater", "Calder", "Dunmore", "Eastwick", "Fairhaven", "Glenrock",
          "Harrowgate", "Ironbridge", "Juniper Bay", "Kingsmere", "Larkfield", "Millbrook",
          "Northcliff", "Oakhurst", "Pinecrest", "Queensport", "Riverton", "Stonebury",
          "Thornwood"]
CHANNELS = ["web", "store", "phone", "partner"]
FIRST_NAMES = ["Anna", "Bruno", "Chloé", "Dmitri", "Elena", "Farid", "Greta", "Hiro", "Ines",
               "Jonas", "Kaja", "Luca", "Mina", "Nils", "Olga", "Pedro", "Rosa", "Sven",
               "Tariq", "Ulla", "Vera", "Wim", "Yara", "Zoltan"]
LAST_NAMES = ["Adler", "Berg", "Costa", "Dahl", "Ekström", "Fischer", "García", "Horvat",
              "Ivanova", "Jensen", "Kowalski", "Lindqvist", "Moreau", "Novak", "Olsen",
              "Petrov", "Quist", "Rossi", "Schmidt", "Tanaka", "Ullman", "Varga", "Weber",
              "Young", "Zeller"]
GIFTS = ["gift", "Gift", "GIFT", "gIfT", "gifts", "Giftwrap"]
NOTE_LENGTH = 60


def gift_note(rng):
    """Exactly 60 characters; a cut word stays cut, as in a fixed-width field."""
    words = [rng.choice(WORDS[:6] + WORDS[7:]) for _ in range(14)]
    if rng.random() < 0.3:
        words.insert(rng.randrange(6), rng.choice(GIFTS))
    text = " ".join(words)
    if rng.random() < 0.15:
        text = text.replace(" ", ", ", 2)
    if rng.random() < 0.05:
        text = 'said "' + text
    text = text[:NOTE_LENGTH]
    # A blank at either end would be a reader's choice to keep or trim.
    return text[:-1] + "." if text.endswith(" ") else text


def gift_rows(count):
    rng = random.Random(20261217 + count)
    products = ["%s %s %d" % (rng.choice(ADJECTIVES), rng.choice(NOUNS), n % 5 + 1)
                for n in range(2000)]
    customers = ["%s %s" % (rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES)) + " %d" % n
                 for n in range(100000)]
    for number in range(count):
        ordered = START + datetime.timedelta(days=rng.randrange(6 * 365))
        delivered = ordered + datetime.timedelta(days=rng.randint(1, 30))
        yield [
            "G%07d" % number,
            rng.choice(customers),
            rng.choice(CITIES),
            rng.choice(CHANNELS),
            rng.choice(products),
            str(rng.randint(1, 20)),
            maybe_empty(rng, "%.2f" % rng.uniform(1, 500)),
            "" if rng.random() < 0.3 else "%.2f" % rng.choice([0.05, 0.1, 0.15, 0.2, 0.25]),
            maybe_empty(rng, "%.1f" % rng.uniform(1, 5)),
            ordered.strftime("%d/%m/%Y"),
            delivered.strftime("%d/%m/%Y"),
            gift_note(rng),
        ]


TRACK_HEADER = ["track_name", "track_artist", "track_popularity", "playlist_genre",
                "playlist_subgenre", "energy"]
GENRES = {
    "pop": ["dance pop", "electropop", "indie poptimism"],
    "rock": ["album rock", "classic rock", "hard rock"],
    "rap": ["gangster rap", "southern hip hop", "trap"],
    "latin": ["latin pop", "reggaeton", "tropical"],
    "r&b": ["neo soul", "new jack swing", "urban contemporary"],
    "edm": ["big room", "pop edm", "electro house", "dance"],
}
TITLE_WORDS = ["Blue", "Moon", "Fire", "Rain", "Gold", "Echo", "Wild", "Neon", "Dust", "Glow",
               "Storm", "Night", "Ocean", "River", "Stone", "Ghost", "Heart", "Light", "Dream",
               "Shade", "Velvet", "Ember", "Frost", "Honey", "Iron", "Jade", "Lush", "Mist",
               "Nova", "Opal", "Pulse", "Quiet", "Ruby", "Silk", "Tide", "Vow", "Wave", "Zero",
               "Café", "Niño"]


def track_rows(count):
    rng = random.Random(20261218 + count)
    artists = ["%s%s" % (rng.choice(TITLE_WORDS[:20]), rng.choice(["ix", "en", "o"]))
               for _ in range(400)]
    genres = list(GENRES)
    # About 0.6 distinct names a row: the duplicates stage keeps each name's first row.
    names = max(1, int(count * 0.9))
    for _ in range(count):
        genre = rng.choice(genres)
        n = rng.randrange(names)
        yield [
            "%s %s %d" % (TITLE_WORDS[n % 40], TITLE_WORDS[n // 40 % 40], n // 1600),
            rng.choice(artists),
            str(min(100, int(rng.expovariate(1 / 30)))),
            genre,
            rng.choice(GENRES[genre]),
            "%.2f" % rng.random(),
        ]


TABLES = {"orders": (HEADER, rows), "gifts": (GIFT_HEADER, gift_rows),
          "tracks": (TRACK_HEADER, track_rows)}


def write_csv(count, path, table="orders"):
    header, generated = TABLES[table]
    with open(path + ".part", "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(header)
        writer.writerows(generated(count))
    os.replace(path + ".part", path)


# Per table with a workbook: its sheet's name, the columns written as numbers, and whether the
# texts go inline (the writer's constant-memory mode) or into a shared string table.
WORKBOOKS = {"orders": ("orders", {4, 5, 6, 7, 8}, True),
             "tracks": ("tracks", {2, 5}, False)}


def write_xlsx(count, path, table="orders"):
    import xlsxwriter  # Debian's python3-xlsxwriter

    header, generated = TABLES[table]
    name, numbers, inline = WORKBOOKS[table]
    book = xlsxwriter.Workbook(path + ".part", {"constant_memory": inline,
                                                "strings_to_numbers": False})
    sheet = book.add_worksheet(name)
    sheet.write_row(0, 0, header)
    for r, row in enumerate(generated(count), start=1):
        for c, text in enumerate(row):
            if text == "":
                continue
            if c in numbers:
                sheet.write_number(r, c, float(text))
            else:
                sheet.write_string(r, c, text)
    book.close()
    os.replace(path + ".part", path)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    folder = sys.argv[2]
    table = sys.argv[sys.argv.index("--table") + 1] if "--table" in sys.argv else "orders"
    if table not in TABLES:
        sys.exit("unknown table %s: expected one of %s" % (table, ", ".join(TABLES)))
    os.makedirs(folder, exist_ok=True)
    stem = os.path.join(folder, "%s-%d" % (table, count))
    if not os.path.exists(stem + ".csv"):
        write_csv(count, stem + ".csv", table)
    if table in WORKBOOKS and "--no-xlsx" not in sys.argv and not os.path.exists(stem + ".xlsx"):
        write_xlsx(count, stem + ".xlsx", table)


if __name__ == "__main__":
    main()
