#!/usr/bin/env bash
# Configures and builds one preset (default: "default"), or only the given targets of it:
#   bash scripts/build.sh [preset [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
# Warnings are errors where TALVORANEST_WERROR is set (continuous integration), never for users.
werror=OFF
if [ -n "${TALVORANEST_WERROR:-}" ] && [ "${TALVORANEST_WERROR}" != 0 ]; then werror=ON; fi
cmake --preset "$preset" -DTALVORANEST_WERROR="$werror" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
