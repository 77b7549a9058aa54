#!/usr/bin/env python3
"""The --json report, read back by a JSON parser: it agrees with the summary
line and the warnings of the same run, and its fields are the ones its
reference documents. Usage: json_report_test.py <mapshift> <docs/json-report.md>"""
import json
import math
import os
from decimal import Decimal
import re
import subprocess
import sys
import tempfile

tool, readme_path = sys.argv[1], sys.argv[2]  # the report's reference: docs/json-report.md
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(args, stdin=None):
    return subprocess.run([tool] + args, input=stdin, capture_output=True)


MAPS = {
    "plain": b"{\n( -10 0 5 ) ( 30 20 15 ) ( 0 0 5 ) A 0 0 0 1 1\n}\n",
    "fractional": b"{\n( -10.5 0 5 ) ( 30 20.25 15 ) ( 0 0 5 ) a 0 0 0 1 1\n}\n",
    "warnings": b"{\n\"origin\" \"1 2\"\n( 1 2 ) ( 0 0 0 )\n{\n",
    "empty": b"",
}

seen_kinds = set()
with tempfile.TemporaryDirectory() as work:
    for name, text in MAPS.items():
        path = os.path.join(work, name + ".map")
        with open(path, "wb") as f:
            f.write(text)
        out = os.path.join(work, name + ".out")
        args = [path, out, "8", "-8", "16abc"]
        plain = run(args)
        reported = run(["--json"] + args)
        check(plain.returncode == 0 and reported.returncode == 0, f"{name}: status")
        try:
            # Decimals as written: read them exactly, not as doubles.
            report = json.loads(reported.stdout.decode("utf-8"), parse_float=Decimal)
        except ValueError as error:
            failures.append(f"{name}: the report is not JSON ({error}): {reported.stdout!r}")
            continue
        check(reported.stdout.count(b"\n") == 1, f"{name}: the report is not one line")
        seen_kinds |= {w["kind"] for w in report["warnings"]}
        # The summary line shows the same bounds, clamped at its starting values.
        numbers = [int(n) for n in re.findall(rb"-?\d+", plain.stdout)]
        after = report["points_bounds"]["after"]
        if after is None:
            check(numbers == [999999, 9999999, 9999999, -999999, -999999, -9999999], f"{name}: empty summary")
            check(report["counts"]["points"] == 0, f"{name}: points without bounds")
        else:
            # The summary shows the integers enclosing them, clamped at its starting values.
            lows = [math.floor(v) for v in after["mins"]]
            highs = [math.ceil(v) for v in after["maxs"]]
            clamped = [min(lows[0], 999999), min(lows[1], 9999999), min(lows[2], 9999999),
                       max(highs[0], -999999), max(highs[1], -999999), max(highs[2], -9999999)]
            check(numbers == clamped, f"{name}: summary {numbers} against report {clamped}")
            applied = report["offsets"]["applied"]
            for key in ("bounds", "points_bounds"):
                before, moved = report[key]["before"], report[key]["after"]
                for corner in ("mins", "maxs"):
                    check([a - o for a, o in zip(moved[corner], applied)] == before[corner],
                          f"{name}: {key} before and after")
            # Loose groups outside any brush count by their points.
            check(report["bounds"]["after"] == after, f"{name}: geometry {report['bounds']['after']} against points {after}")
            if name == "fractional":
                check(after["mins"][0] == Decimal("-2.5") and after["maxs"][1] == Decimal("12.25"),
                      f"{name}: decimals as written: {after}")
        # The warnings printed are the warnings reported.
        printed = [line[len("mapshift: warning: "):] for line in plain.stderr.decode().splitlines()]
        check(printed == [w["message"] for w in report["warnings"]], f"{name}: warnings {printed} against {report['warnings']}")
        check(report["offsets"]["given"] == [8, -8, 16] and report["exit_status"] == 0, f"{name}: offsets, status")

    # A run beyond the limit reports it, with its status.
    path = os.path.join(work, "plain.map")
    beyond = run(["--json", "--limit=20", path, os.path.join(work, "x.map"), "0", "0", "0"])
    report = json.loads(beyond.stdout)
    check(beyond.returncode == 3 and report["exit_status"] == 3, "limit: status")
    check(report["limit_held"] is False and
          report["limit_breach"] == {"line": 2, "what": "a point group", "axis": "x", "value": 30}, "limit: breach")
    check(report["error"] is not None, "limit: error")
    check(report["complete"] is False and report["lines_read"] <= 2, f"limit: an early stop is said: {report}")
    held = json.loads(run(["--json", "--limit=40", path, os.path.join(work, "x.map"), "0", "0", "0"]).stdout)
    check(held["complete"] is True and held["lines_read"] == 3, f"limit held: the whole map was read: {held}")

    # Bad arguments give a report too when --json was read.
    for args in (["--json", path], ["--json", path, "x.map", "1", "2", "zz"], ["--json", "--limit=0", path]):
        bad = run(args)
        try:
            report = json.loads(bad.stdout)
            check(bad.returncode == 2 and report["exit_status"] == 2 and report["error"], f"{args}: exit 2 report")
        except ValueError:
            failures.append(f"{args}: no JSON report for exit status 2: {bad.stdout!r}")

    # A path that is not UTF-8 still gives valid JSON.
    odd = os.path.join(work.encode(), b"odd\xff\xfe.map")
    with open(odd, "wb") as f:
        f.write(MAPS["plain"])
    result = subprocess.run([tool.encode(), b"--json", odd, os.path.join(work.encode(), b"o.map"), b"1", b"2", b"3"],
                            capture_output=True)
    try:
        check(json.loads(result.stdout)["input"].endswith("odd\u00ff\u00fe.map"), "odd path")
    except ValueError:
        failures.append("a path that is not UTF-8 made the report invalid")

    # The documented fields are the printed ones.
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    section = readme
    rows = [line for line in section.splitlines() if line.startswith("| `")]
    documented = {}
    for row in rows:
        names, meaning = row.split(" | ")[0], row.split(" | ")[1]
        for field in re.findall(r"`([a-z_]+)`", names):
            documented[field] = set(re.findall(r"`([a-z_]+)`", meaning))
    report = json.loads(run(["--json", "--limit=9999", "--center", "--into=" + os.path.join(work, "plain.map"),
                             os.path.join(work, "warnings.map"), os.path.join(work, "y.map"), "0", "0", "0"]).stdout)
    check(isinstance(report["merge"], dict), "merge: no merge report")
    check(set(report) == set(documented), f"fields: printed {sorted(report)} against documented {sorted(documented)}")
    for field, value in report.items():
        if isinstance(value, dict):
            check(set(value) <= documented.get(field, set()), f"{field}: {sorted(value)} not all documented")
        if isinstance(value, list) and value and isinstance(value[0], dict):
            check(set(value[0]) <= documented.get(field, set()), f"{field}: entries not all documented")
    kinds = set(re.findall(r"`([a-z_]+)`", section.split("Warning kinds:", 1)[1].split("\n\n", 1)[0]))
    seen_kinds |= {w["kind"] for w in report["warnings"]}
    check(seen_kinds <= kinds, f"warning kinds {sorted(seen_kinds - kinds)} not documented")

for failure in failures:
    print("FAILED:", failure)
if not failures:
    print("the JSON report agrees with the summary, the warnings and its reference (docs/json-report.md)")
sys.exit(1 if failures else 0)
