# SPDX-License-Identifier: GPL-3.0-or-later
# Opens a spreadsheet file (XLSX, or CSV through the import a user's spreadsheet does)
# with Gnumeric's ssconvert and prints what Gnumeric made of it as JSON:
#   readsheet.py FILE
# For each sheet: its name, the CSV that ssconvert writes of it, every cell's type
# ("text", "number", "formula" or another of Gnumeric's value types) and text, the first
# cell that is not frozen, the merged ranges, and each column's width in points.
import csv
import gzip
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

GNM = "{http://www.gnumeric.org/v10.dtd}"
TYPES = {"10": "empty", "20": "boolean", "40": "number", "50": "error", "60": "text", "80": "array"}


def ssconvert(*arguments):
    subprocess.run(["ssconvert", *arguments], check=True, stdout=subprocess.DEVNULL)


with tempfile.TemporaryDirectory() as folder:
    # Gnumeric keeps its settings under HOME, which may not be writable in CI.
    os.environ["HOME"] = folder
    book = os.path.join(folder, "book.gnumeric")
    ssconvert(sys.argv[1], book)
    ssconvert("-S", "-T", "Gnumeric_stf:stf_csv", sys.argv[1], os.path.join(folder, "sheet%n.csv"))
    with gzip.open(book) as f:
        root = ET.parse(f).getroot()
    sheets = []
    for number, sheet in enumerate(root.iter(GNM + "Sheet")):
        cells = []
        for cell in sheet.iter(GNM + "Cell"):
            text = cell.text or ""
            kind = TYPES.get(cell.get("ValueType"), "formula" if text.startswith("=") else "?")
            cells.append([int(cell.get("Row")), int(cell.get("Col")), kind, text])
        freeze = sheet.find(GNM + "SheetLayout/" + GNM + "FreezePanes")
        merged = [m.text for m in sheet.iter(GNM + "Merge")]
        cols = sheet.find(GNM + "Cols")
        widths = {}
        if cols is not None:
            for info in cols.iter(GNM + "ColInfo"):
                for c in range(int(info.get("No")), int(info.get("No")) + int(info.get("Count", "1"))):
                    widths[str(c)] = float(info.get("Unit"))
        with open(os.path.join(folder, "sheet%d.csv" % number), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, strict=True))
        sheets.append({
            "name": sheet.find(GNM + "Name").text,
            "csv": rows,
            "cells": cells,
            "unfrozen": None if freeze is None else freeze.get("UnfrozenTopLeft"),
            "merged": merged,
            "defaultWidth": float(cols.get("DefaultSizePts")) if cols is not None else None,
            "widths": widths,
        })
json.dump(sheets, sys.stdout, ensure_ascii=False)
