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
import json
import os

import numpy as np
import pandas as pd

from engine_text import fixed_text, general_text, read_table, start, write_csv

TEXT_COLUMNS = ["customer", "region", "product", "status", "notes", "ordered", "shipped"]
NUMBER_COLUMNS = ["quantity", "price", "discount", "rating", "weight"]
EXPORTED = ["customer", "region", "product", "status", "quantity", "price", "discount",
            "rating", "weight", "ordered", "shipped", "notes", "label", "total"]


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


# --- The pipeline -----------------------------------------------------------------------

def main():
    source, folder, phases = start(__doc__)

    orders = read_table(source, TEXT_COLUMNS, NUMBER_COLUMNS)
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
