# Runs pytest on the files given, for ctest: a run whose tests were all skipped prints
# the project's skip marker (from XYZ2GEO_SKIP_MARKER) with the reasons, so that ctest
# counts it as skipped; in any other output the marker's words are changed, so that a
# failure, or a run with some tests passed, is never taken for a skip.
# SPDX-License-Identifier: MIT
import os
import re
import subprocess
import sys

marker = os.environ["XYZ2GEO_SKIP_MARKER"]
# Python's streams are captured, not the descriptors, so that what a sanitizer's runtime
# writes to standard error before it ends the process is seen.
run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-rs",
                      "--capture=sys", *sys.argv[1:]],
                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
sys.stdout.write(run.stdout.replace(marker, marker.lower()))
summary = run.stdout.rstrip().splitlines()[-1] if run.stdout.strip() else ""
# A file skipped as a whole collects no test, which pytest's status 5 says.
if run.returncode in (0, 5) and re.fullmatch(r"=* *\d+ skipped in [0-9.]+s.*", summary):
    reasons = re.findall(r"^SKIPPED \[\d+\] [^:]+:\d+: (.*)$", run.stdout, re.M)
    print(f"{marker} {'; '.join(sorted(set(reasons)))}")
    sys.exit(0)
sys.exit(run.returncode)
