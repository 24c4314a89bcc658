#!/usr/bin/env bash
# Runs every benchmark against a Release build: bench/run.sh BUILD_DIR
set -euo pipefail
build="${1:-build-bench}"
here="$(cd "$(dirname "$0")" && pwd)"
for program in "$build"/bench/*; do
  [ -x "$program" ] && [ -f "$program" ] && "$program"
done
for script in "$here"/*.py; do
  [ "$(basename "$script")" = doorbench.py ] && continue
  python3 "$script" "$build"
done
