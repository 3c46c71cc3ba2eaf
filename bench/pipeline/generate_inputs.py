#!/usr/bin/python3
"""Writes the benchmark's order tables: ROWS rows x 12 columns, as CSV and as XLSX.

    generate_inputs.py ROWS OUTDIR [--no-xlsx]

The same ROWS always give the same files. Columns: customer (about 100,000 distinct
texts), region (12 values), product (about 2,000 values), status (5 values), quantity
(always set), price, discount, rating and weight (about 2.5% empty each, so about 2% of
the number cells), ordered ("dd.MM.yyyy HH:mm") and shipped ("yyyy/MM/dd") as date
texts, and notes, a long text that sometimes holds commas, quotes and accents.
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


def write_csv(count, path):
    with open(path + ".part", "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(HEADER)
        writer.writerows(rows(count))
    os.replace(path + ".part", path)


def write_xlsx(count, path):
    import xlsxwriter  # Debian's python3-xlsxwriter

    book = xlsxwriter.Workbook(path + ".part", {"constant_memory": True, "strings_to_numbers": False})
    sheet = book.add_worksheet("orders")
    sheet.write_row(0, 0, HEADER)
    numbers = {4, 5, 6, 7, 8}
    for r, row in enumerate(rows(count), start=1):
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
    os.makedirs(folder, exist_ok=True)
    stem = os.path.join(folder, "orders-%d" % count)
    if not os.path.exists(stem + ".csv"):
        write_csv(count, stem + ".csv")
    if "--no-xlsx" not in sys.argv and not os.path.exists(stem + ".xlsx"):
        write_xlsx(count, stem + ".xlsx")


if __name__ == "__main__":
    main()
