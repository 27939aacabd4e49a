#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
# QUILLFEN_TEST_EXCLUDE: a ctest regular expression of tests to leave out.
ctest --test-dir "${QUILLFEN_BUILD_DIR:-build}" --output-on-failure -j2 ${QUILLFEN_TEST_EXCLUDE:+-E "$QUILLFEN_TEST_EXCLUDE"}
