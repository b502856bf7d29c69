#!/usr/bin/env bash
# Builds everything with clang into ./build-clang and runs every test there:
# phones' toolchains are clang-based, so the code must take both compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
IH_COMPILER=clang ./scripts/build.sh
cd build-clang
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
