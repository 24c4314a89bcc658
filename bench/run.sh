#!/usr/bin/env bash
# Runs every benchmark against a Release build and prints one table (see
# bench/table.py): bench/run.sh BUILD_DIR. `make bench` builds build-bench
# and runs it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec python3 "$here/table.py" "${1:-build-bench}"
