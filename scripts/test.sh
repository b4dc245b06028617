#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; with clang, each
# fuzz target runs briefly first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if command -v clang++ >/dev/null; then
  # A fixed seed, so that a finding can be followed up; the runs are bounded
  # by time, so a faster machine reaches further. Open-ended fuzzing is
  # scripts/fuzz.sh without it.
  FUZZ_JOBS="$(nproc)" FUZZ_SEED=1 bash scripts/fuzz.sh 5
fi
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
