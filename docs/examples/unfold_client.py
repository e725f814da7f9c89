#!/usr/bin/env python3
"""Unfolds a STEP file on a running kelocli server and prints the flat part.

    kelocli -s --port 8080 &
    python3 unfold_client.py http://127.0.0.1:8080/ part.step

Standard library only. The server keeps one graph for all requests of its
run, so the client clears it after the unfold.
"""
import json
import sys
import urllib.request


def call(url, module_path, function_name, args):
    """POSTs one call of a service module and gives the script's result."""
    body = json.dumps({"modulePath": module_path, "functionName": function_name, "args": args}).encode()
    request = urllib.request.Request(url, data=body, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request) as answer:
        result = json.loads(answer.read())
    if result.get("type") != "Success":
        raise RuntimeError("{}: {}".format(result.get("type"), result.get("error")))
    return result["return"]


def box(polygons):
    xs, ys = [], []
    for iop in polygons:
        for segment in iop["outerPolygon"]:
            for key in ("from", "to"):
                point = segment["content"][key]["entries"]
                xs.append(point[0])
                ys.append(point[1])
    return max(xs) - min(xs), max(ys) - min(ys)


def main():
    url, step_file = sys.argv[1], sys.argv[2]
    with open(step_file, encoding="utf-8", errors="surrogateescape") as f:
        step = f.read()
    try:
        result = call(url, "opt/http_service/unfold.js", "run", [{"stepContent": step}])
    finally:
        call(url, "src/external_api_shop.js", "callApiFunction", ["clearGraph", "[]"])
    if result["tag"] != "success":
        print("unfold failed: " + result["errorType"] + " " + result.get("message", ""))
        return 1
    width, height = box(result["innerOuterPolygons"])
    print("thickness {:g}, flat {:.3f} x {:.3f} mm, {} bends".format(
        result["sheetThickness"], width, height, len(result["bendLines"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
