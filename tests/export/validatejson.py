#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates a JSON document against a JSON Schema (draft 2020-12) with the jsonschema
# package; prints every violation and exits 1 when there is one.
import json
import sys

import jsonschema

schema_path, document_path = sys.argv[1], sys.argv[2]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
with open(document_path, encoding="utf-8") as f:
    document = json.load(f)
errors = list(jsonschema.Draft202012Validator(schema).iter_errors(document))
for error in errors:
    print("/".join(str(p) for p in error.absolute_path) + ": " + error.message)
sys.exit(1 if errors else 0)
