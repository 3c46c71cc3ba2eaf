#!/usr/bin/python3
"""The pandas peer of the engine benchmark: the work of bench/pipeline/gifts_pipeline.json.

    pandas_gifts.py INPUT.csv OUTDIR

Writes by_city.csv into OUTDIR, byte for byte the engine's (engine_text gives the number
texts), and prints one JSON line: {"phases": {name: ms, ...}, "ms": total}, the total
running from the start of reading the CSV to the file written. Phases: load (read and parse
both dates), filter, add_revenue, sort, by_city, export_csv.

The filter is pandas' case=False contains; the engine compares lower-cased texts, which
for "gift" part from it on no text of this table. avg_rating is pandas' mean, the engine's a
running mean: they differ in the last bits only, which two decimals do not show.
"""
import json
import os

import numpy as np
import pandas as pd

from engine_text import fixed_text, general_text, read_table, start, write_csv

TEXT_COLUMNS = ["order_id", "customer", "city", "channel", "product", "ordered", "delivered",
                "note"]
NUMBER_COLUMNS = ["quantity", "unit_price", "discount", "rating"]


def main():
    source, folder, phases = start(__doc__)

    gifts = read_table(source, TEXT_COLUMNS, NUMBER_COLUMNS)
    for column in ("ordered", "delivered"):
        gifts[column] = pd.to_datetime(gifts[column], format="%d/%m/%Y")
    phases.done("load")

    keep = (gifts["note"].str.contains("gift", case=False, regex=False)
            & (gifts["quantity"] >= 3))
    gifts = gifts[keep].reset_index(drop=True)
    phases.done("filter")

    # No price: no revenue; no discount: none taken off.
    revenue = gifts["quantity"] * gifts["unit_price"] * (1 - gifts["discount"].fillna(0))
    gifts["revenue"] = revenue.where(gifts["unit_price"].notna(), 0.0)
    phases.done("add_revenue")

    gifts = gifts.sort_values(["delivered", "revenue"], ascending=[False, False],
                              kind="stable", ignore_index=True)
    phases.done("sort")

    groups = gifts.groupby("city", sort=False)
    by_city = groups.agg(
        orders=("order_id", "size"),
        pieces=("quantity", "sum"),
        avg_rating=("rating", "mean"),
        max_revenue=("revenue", "max"),
        customers=("customer", "nunique"),
    ).reset_index()
    # The engine adds a group's values one after another in row order.
    revenue = np.zeros(len(by_city))
    np.add.at(revenue, groups.ngroup().to_numpy(), gifts["revenue"].to_numpy())
    phases.done("by_city")

    write_csv(pd.DataFrame({
        "city": by_city["city"],
        "orders": general_text(by_city["orders"]),
        "pieces": general_text(by_city["pieces"]),
        "revenue": fixed_text(pd.Series(revenue), 2),
        "avg_rating": fixed_text(by_city["avg_rating"], 2),
        "max_revenue": fixed_text(by_city["max_revenue"], 2),
        "customers": general_text(by_city["customers"]),
    }), os.path.join(folder, "by_city.csv"))
    phases.done("export_csv")

    print(json.dumps(phases.report()))


if __name__ == "__main__":
    main()
