#!/usr/bin/python3
"""Opens DXF files with ezdxf and prints, per file, the audit's error count, the
entity counts by type of the model space and the extents (for the writer's tests).

Usage: ezdxf_check.py FILE...
Output per file: "FILE <path>", "AUDIT <errors>", "TYPE <name> <count>" lines,
"EXTENTS <minx> <miny> <maxx> <maxy>".
"""
import sys

import ezdxf
from ezdxf import bbox


def main():
    for path in sys.argv[1:]:
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        print(f"FILE {path}")
        print(f"AUDIT {len(auditor.errors)}")
        for error in auditor.errors:
            print(f"ERROR {error.message}")
        counts = {}
        for entity in doc.modelspace():
            counts[entity.dxftype()] = counts.get(entity.dxftype(), 0) + 1
        for name in sorted(counts):
            print(f"TYPE {name} {counts[name]}")
        box = bbox.extents(doc.modelspace())
        if box.has_data:
            print(f"EXTENTS {box.extmin.x!r} {box.extmin.y!r} {box.extmax.x!r} {box.extmax.y!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
