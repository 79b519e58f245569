#!/usr/bin/env python3
"""Reads `ctest --show-only=json-v1` on standard input and writes a ctest -E regular expression
that matches exactly the tests whose program does not exist (was not built in that tree), or
nothing when every test's program is there. ctest's own test numbers follow another order than
the JSON list, so the selection goes by name."""
import json
import os
import re
import sys

tests = json.load(sys.stdin).get("tests", [])
unbuilt = [t["name"] for t in tests
           if not t.get("command") or not os.path.isfile(t["command"][0])]
if unbuilt:
    print("^(" + "|".join(re.escape(name) for name in unbuilt) + ")$")
