"""What the pandas peers of the pipeline bench share: phase times, and cell texts and CSV files
as the engine writes them.

The engine's number formats round the shortest decimal form of a value half away from
zero, "General" prints up to 11 characters without trailing zeros, rows end in CRLF, and
fields holding a comma, quote, CR or LF are quoted.
"""
import decimal
import os
import sys
import time

import numpy as np
import pandas as pd


def start(usage):
    """The peer's INPUT.csv and OUTDIR (made) from the command line, and its phases' clock."""
    if len(sys.argv) != 3:
        sys.exit(usage)
    source, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    return source, folder, Phases()


def read_table(source, text_columns, number_columns=()):
    """The CSV file: empty cells are missing only in the number columns; texts stay texts."""
    return pd.read_csv(source, dtype={c: str for c in text_columns}, keep_default_na=False,
                       na_values={c: [""] for c in number_columns})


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


def write_csv(frame, path):
    frame.to_csv(path, index=False, lineterminator="\r\n", encoding="utf-8")
