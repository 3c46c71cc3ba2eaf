#!/usr/bin/python3
"""The pandas peer of the engine benchmark: the work of bench/pipeline/orders_pipeline.json.

    pandas_pipeline.py INPUT.csv OUTDIR

Writes top3.csv, by_region.csv, orders.csv, orders.json and orders.xlsx into OUTDIR and prints
one JSON line: {"phases": {name: ms, ...}, "ms": total}, the total running from the start of
reading the CSV to the last file written. Phases: load (read and parse the dates), filter,
add_label, add_total, update_status, sort, top3, by_region, export_csv (all three CSV files),
export_json, export_xlsx.

The three CSV files are byte for byte those of the engine: its number formats round the
shortest decimal form of a value half away from zero, "General" prints up to 11 characters
without trailing zeros, rows end in CRLF, and fields holding a comma, quote, CR or LF are
quoted. The JSON and XLSX files hold the same rows, columns and values, written the pandas
way; where they differ from the engine's:
- JSON: quantity is an integer (12, not 12.0); floats are rounded to 10 decimals (489.2
  where the engine writes 489.20000000000005); "/" is escaped as "\\/".
- XLSX: the header row is bold with borders; number formats are column formats, not cell
  formats; a total whose price is empty is a blank cell, where the engine writes the text
  "#ERROR" (its number column cannot hold the formula's ""); shipped is a date cell rather
  than a date-time at midnight; date codes are written without quoted literals.
- Dates are naive wall-clock times, the engine's are local moments: in a zone with daylight
  saving it moves a time that the zone skips an hour on (31.03.2024 02:20 in Europe/Berlin
  becomes 03:20), which this peer keeps. The CSV files are identical under UTC.
- The filter is pandas' case=False contains, which compares upper-cased texts; the engine
  compares lower-cased ones. For "express" they part only on a long s ("expre\u017fs").
- avg_price is pandas' mean (a compensated sum over the count), the engine's a running
  mean; they differ in the last bits only, which two decimals do not show.
"""
import decimal
import json
import os
import sys
import time

import numpy as np
import pandas as pd

TEXT_COLUMNS = ["customer", "region", "product", "status", "notes", "ordered", "shipped"]
NUMBER_COLUMNS = ["quantity", "price", "discount", "rating", "weight"]
EXPORTED = ["customer", "region", "product", "status", "quantity", "price", "discount",
            "rating", "weight", "ordered", "shipped", "notes", "label", "total"]


class Phases:
    def __init__(self):
        self.start = time.perf_counter()
        self.last = self.start
        self.times = {}

    def done(self, name):
        now = time.perf_counter()
        self.times[name] = round((now - self.last) * 1000, 1)
        self.last = now

    def report(self):
        return {"phases": self.times, "ms": round((self.last - self.start) * 1000, 1)}


# --- Number texts as the engine writes them ----------------------------------------------

def _half_up_units(x, places):
    """x * 10**places rounded half away from zero, on x's shortest decimal form."""
    scaled = np.abs(x) * 10.0 ** places
    units = np.floor(scaled + 0.5)
    # Near a half the binary product may sit on the wrong side; decide those exactly.
    near = np.abs(scaled - np.floor(scaled) - 0.5) < np.maximum(1e-6, scaled * 1e-13)
    for i in np.flatnonzero(near):
        exact = decimal.Decimal(repr(abs(float(x[i])))).scaleb(places)
        units[i] = float(exact.quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP))
    return units


def fixed_text(series, decimals, thousands=False, percent=False):
    """Codes "0.00", "0.000", "#,##0.00", "0%": empty where the value is missing."""
    x = series.to_numpy(dtype=float)
    places = decimals + (2 if percent else 0)
    units = _half_up_units(x, places)
    # The nearest double to units / 10**decimals prints back exactly those digits.
    rounded = pd.Series(np.copysign(units / 10.0 ** decimals, x), index=series.index)
    pattern = "{:%s.%df}%s" % ("," if thousands else "", decimals, "%" if percent else "")
    return rounded.map(pattern.format, na_action="ignore").fillna("")


def _general_one(x):
    """The "General" code for one number, every branch (used off the common path)."""
    if x == 0:
        return "0"
    e = np.floor(np.log(abs(x)) / 2.302585092994046)
    width = 12 if x < 0 else 11
    if -4 <= e <= -1:
        text = _significant(x, int(e) + 10)
    elif abs(e) <= 9:
        text = _strip("%.12f" % x)
        if len(text) > width:
            text = _significant(x, 10)
            if len(text) > width:
                text = "%.5E" % x
    elif e == 10:
        text = ("%.10f" % x)[:12]
    else:
        text = _strip("%.11f" % x)
        if len(text) > width:
            text = _significant(x, 6)
    text = text.upper()
    if "E" in text:
        mantissa, exponent = text.split("E")
        if "." in mantissa:
            mantissa = mantissa.rstrip("0").rstrip(".")
        sign, digits = exponent[0], exponent[1:].lstrip("0") or "0"
        text = mantissa + "E" + sign + digits.rjust(2, "0")
    return _strip(text)


def _significant(x, digits):
    """x to `digits` significant digits, in exponent form below 1e-6 and from 10**digits."""
    mantissa, exponent = ("%.*e" % (digits - 1, abs(x))).split("e")
    d, k = mantissa.replace(".", ""), int(exponent)
    if k < -6 or k >= digits:
        text = d[0] + ("." + d[1:] if digits > 1 else "") + "e%+d" % k
    elif k >= 0:
        text = d[:k + 1] + ("." + d[k + 1:] if digits - k - 1 > 0 else "")
    else:
        text = "0." + "0" * (-k - 1) + d
    return ("-" if x < 0 else "") + text


def _strip(text):
    if "." in text and "e" not in text.lower():
        text = text.rstrip("0").rstrip(".")
    return text


def general_text(series):
    """The "General" code: up to 11 characters, no trailing zeros; empty when missing."""
    if pd.api.types.is_integer_dtype(series.dtype) and series.abs().max() < 10 ** 10:
        return series.astype(str)
    x = series.to_numpy(dtype=float)
    text = pd.Series(x, index=series.index).map("{:.12f}".format, na_action="ignore")
    # Python rounds an exact binary tie at the 12th decimal to even, the engine away from
    # zero: such a value needs 13 binary fraction digits and no decimal input gives one.
    text = text.str.rstrip("0").str.rstrip(".")
    width = np.where(x < 0, 12, 11)
    common = (np.abs(x) >= 1) & (np.abs(x) < 1e10) & (text.str.len().to_numpy() <= width)
    other = ~common & ~np.isnan(x)
    if other.any():
        text[other] = [_general_one(v) for v in x[other]]
    return text.fillna("")


def csv_frame(table):
    """The exported columns as the texts the engine writes into a CSV file."""
    return pd.DataFrame({
        "customer": table["customer"],
        "region": table["region"],
        "product": table["product"],
        "status": table["status"],
        "quantity": general_text(table["quantity"]),
        "price": fixed_text(table["price"], 2),
        "discount": fixed_text(table["discount"], 0, percent=True),
        "rating": general_text(table["rating"]),
        "weight": fixed_text(table["weight"], 3),
        "ordered": table["ordered"].dt.strftime("%Y-%m-%d %H:%M"),
        "shipped": table["shipped"].dt.strftime("%-d %b %Y"),  # C locale: English months
        "notes": table["notes"],
        "label": table["label"],
        "total": fixed_text(table["total"], 2, thousands=True),
    })


def write_csv(frame, path):
    frame.to_csv(path, index=False, lineterminator="\r\n", encoding="utf-8")


# --- The pipeline -----------------------------------------------------------------------

def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    phases = Phases()

    # Empty cells are missing only in the number columns; texts stay texts.
    orders = pd.read_csv(source, dtype={c: str for c in TEXT_COLUMNS}, keep_default_na=False,
                         na_values={c: [""] for c in NUMBER_COLUMNS})
    orders["ordered"] = pd.to_datetime(orders["ordered"], format="%d.%m.%Y %H:%M")
    orders["shipped"] = pd.to_datetime(orders["shipped"], format="%Y/%m/%d")
    phases.done("load")

    # "express" in any letter case, at least 5 pieces, ordered on a day after 1 Jan 2021.
    keep = (orders["notes"].str.contains("express", case=False, regex=False)
            & (orders["quantity"] >= 5)
            & (orders["ordered"].dt.normalize() > pd.Timestamp(2021, 1, 1)))
    orders = orders[keep].reset_index(drop=True)
    phases.done("filter")

    orders["label"] = orders["region"] + " / " + orders["product"]
    phases.done("add_label")

    # No price: no total; no discount: none taken off.
    total = orders["quantity"] * orders["price"] * (1 - orders["discount"].fillna(0))
    orders["total"] = total.where(orders["price"].notna())
    phases.done("add_total")

    bulk = orders["quantity"] >= 40
    orders.loc[bulk, "status"] = orders.loc[bulk, "status"].str.upper()
    phases.done("update_status")

    orders = orders.sort_values(["ordered", "quantity"], ascending=[False, True],
                                kind="stable", ignore_index=True)
    phases.done("sort")

    # The first three rows of each customer, customer by customer in order of first rows.
    top3 = orders.groupby("customer", sort=False).head(3)
    first_seen = pd.factorize(top3["customer"])[0]
    top3 = top3.iloc[np.argsort(first_seen, kind="stable")]
    phases.done("top3")

    groups = orders.groupby("region", sort=False)
    by_region = groups.agg(
        orders=("customer", "size"),
        avg_price=("price", "mean"),
        median_rating=("rating", "median"),
        customers=("customer", "nunique"),
        statuses=("status", ", ".join),
    ).reset_index()
    # The engine adds a group's totals one after another in row order; pandas' compensated
    # sum can land on the other side of a half cent (250k rows: East, .645 against .64499992).
    revenue = np.zeros(len(by_region))
    np.add.at(revenue, groups.ngroup().to_numpy(), orders["total"].fillna(0).to_numpy())
    by_region.insert(2, "revenue", revenue)
    phases.done("by_region")

    # top3 holds rows of the sorted table: their texts are the main table's.
    texts = csv_frame(orders)
    write_csv(texts.loc[top3.index], os.path.join(folder, "top3.csv"))
    write_csv(pd.DataFrame({
        "region": by_region["region"],
        "orders": general_text(by_region["orders"]),
        "revenue": fixed_text(by_region["revenue"], 2),
        "avg_price": fixed_text(by_region["avg_price"], 2),
        "median_rating": general_text(by_region["median_rating"]),
        "customers": general_text(by_region["customers"]),
        "statuses": by_region["statuses"],
    }), os.path.join(folder, "by_region.csv"))
    write_csv(texts, os.path.join(folder, "orders.csv"))
    phases.done("export_csv")

    as_json = orders[EXPORTED].copy()
    as_json[["ordered", "shipped"]] = texts[["ordered", "shipped"]]
    as_json.to_json(os.path.join(folder, "orders.json"), orient="records", force_ascii=False)
    phases.done("export_json")

    as_xlsx = orders[EXPORTED].copy()
    as_xlsx["shipped"] = as_xlsx["shipped"].dt.date
    with pd.ExcelWriter(os.path.join(folder, "orders.xlsx"), engine="xlsxwriter",
                        datetime_format="yyyy-mm-dd hh:mm", date_format="d mmm yyyy",
                        engine_kwargs={"options": {"strings_to_urls": False}}) as writer:
        as_xlsx.to_excel(writer, sheet_name="orders", index=False)
        book, sheet = writer.book, writer.sheets["orders"]
        for name, code in [("price", "0.00"), ("discount", "0%"), ("weight", "0.000"),
                           ("total", "#,##0.00")]:
            column = EXPORTED.index(name)
            sheet.set_column(column, column, None, book.add_format({"num_format": code}))
    phases.done("export_xlsx")

    print(json.dumps(phases.report()))


if __name__ == "__main__":
    main()
