"""Instructions per refused invocation on each transport, counted by
callgrind over the invocation benchmark: the handler's inclusive cost
divided by its calls, so the benchmark's own loop is not counted.
Usage: instructions_per_invocation.py BUILD (a build with the tests)."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

ENTRY_POINTS = {
    "scheme transport": "norvak::bridge::InvocationHandler::handle_scheme_request(",
    "message channel": "norvak::bridge::InvocationHandler::handle_message(",
}


def callee_totals(profile):
    """Calls and inclusive instructions per function, from callgrind's call records."""
    names, totals = {}, {}
    lines = profile.read_text(errors="replace").splitlines()
    for index, line in enumerate(lines):
        named = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
        if named and named.group(2):
            names[named.group(1)] = named.group(2)
        if line.startswith("cfn=(") and index + 2 < len(lines) and lines[index + 1].startswith("calls="):
            callee = re.match(r"cfn=\((\d+)\)", line).group(1)
            calls = int(lines[index + 1].split("=")[1].split()[0])
            instructions = int(lines[index + 2].split()[1])
            count, cost = totals.get(callee, (0, 0))
            totals[callee] = (count + calls, cost + instructions)
    return {names[callee]: total for callee, total in totals.items() if callee in names}


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/test")
    profile = Path(tempfile.mkdtemp(prefix="norvak-callgrind-")) / "callgrind.out"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                    str(build / "tests/bench/invocation_bench"), "--benchmark_min_time=0.05"],
                   check=True, capture_output=True)
    totals = callee_totals(profile)
    for transport, entry in ENTRY_POINTS.items():
        calls, instructions = map(sum, zip(*(total for name, total in totals.items() if name.startswith(entry))))
        print(f"{transport:18} {instructions / calls:9.0f} instructions per refused invocation ({calls} calls)")


if __name__ == "__main__":
    main()
