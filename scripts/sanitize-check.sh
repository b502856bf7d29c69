#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs them there: a memory error, a leak in our code or
# undefined behaviour fails the test that caused it. Leaks inside system
# libraries (the D-Bus client under the audio start-up, the GL driver) are
# suppressed by scripts/sanitizers.supp.
#
#   ./scripts/sanitize-check.sh                 every test
#   ./scripts/sanitize-check.sh --unit          the runtime's unit tests only (CI)
#   ./scripts/sanitize-check.sh --unit -R store the tests ctest -R picks
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir=build-asan
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DIH_SANITIZE=ON -DIH_BENCHMARKS=OFF)
# --unit: the folders whose tests need no physics, renderer, UI or game: the
# store, the log, the data folder, scene, prefab and JSON loading, and
# analytics. A whole sanitized build takes too long for CI's two cores.
dirs="all"
if [ "${1:-}" = --unit ]; then
  shift
  dir=build-asan-unit
  dirs="platform/input;platform/core;platform/data;platform/analytics"
  config+=("-DIH_DIRS=$dirs")
fi
if command -v ccache >/dev/null; then config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ -f "$dir/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$dir/CMakeCache.txt")
  if [ "$configured" != "$(pwd -P)/$dir" ] && [ "$configured" != "$(pwd)/$dir" ]; then rm -rf "$dir"; fi
fi
# Configured every time (it is quick), so that the folder list always holds.
cmake -S . -B "$dir" -G Ninja "${config[@]}" >/dev/null
cmake --build "$dir" -j"${IH_JOBS:-$(nproc)}"
supp="$(pwd)/scripts/sanitizers.supp"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@"
