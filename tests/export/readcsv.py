# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a CSV file as a spreadsheet program would, strictly, and prints its records as
# JSON: readcsv.py FILE SEPARATOR. The byte-order mark is taken off by the encoding.
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f, delimiter=sys.argv[2], strict=True))
json.dump(rows, sys.stdout, ensure_ascii=False)
