"""Holds a library's exported symbols against the C headers and Java classes that declare them.

    check_exports.py LIBRARY FOLDER...
"""
import pathlib
import re
import subprocess
import sys

library, *folders = sys.argv[1:]


def sources(pattern):
    for path in (path for folder in folders for path in pathlib.Path(folder).rglob(pattern)):
        yield path, re.sub(r"/\*.*?\*/|//[^\n]*|^#[^\n]*", "", path.read_text(), flags=re.DOTALL | re.MULTILINE)


declared = set()
for _, code in sources("*.h"):
    declared.update(re.findall(r"\bZYN_API\b[^;(\[]*?(\w+)\s*[;(\[]", code))
declared.discard("RECOGNIZER_NATIVE")  # the macro that spells the natives, whose names the Java class decides
for path, code in sources("*.java"):
    for method in re.findall(r"\bnative\s[^;(]*?(\w+)\(", code):
        package = re.search(r"package ([\w.]+);", code)[1]
        declared.add("_".join(["Java", *package.split("."), path.stem, method]))

symbols = subprocess.check_output(["nm", "--dynamic", "--defined-only", library], text=True)
exported = {line.split()[-1] for line in symbols.splitlines()}

faults = [f"declared but not exported: {name}" for name in sorted(declared - exported)]
faults += [f"exported but not declared: {name}" for name in sorted(exported - declared)]
print(len(exported), "symbols")
sys.exit("\n".join(faults) or 0)
