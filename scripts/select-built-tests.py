#!/usr/bin/env python3
"""Reads `ctest --show-only=json-v1` on standard input and writes a ctest -I selection of the
tests whose program exists (was built in that tree): "0,0,0," and their numbers. Nothing is
written when no test qualifies."""
import json
import os
import sys

tests = json.load(sys.stdin).get("tests", [])
numbers = [str(n) for n, test in enumerate(tests, start=1)
           if test.get("command") and os.path.isfile(test["command"][0])]
if numbers:
    print("0,0,0," + ",".join(numbers))
