#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs them there: a memory error, a leak in our code or
# undefined behaviour fails the test that caused it. Leaks inside system
# libraries (the D-Bus client under the audio start-up, the GL driver) are
# suppressed by scripts/sanitizers.supp.
#
#   ./scripts/sanitize-check.sh                 every test (CI)
#   ./scripts/sanitize-check.sh --unit          the runtime's unit tests only
#   ./scripts/sanitize-check.sh -R store        the tests ctest -R picks
#
# Built with clang, so that this one tree is also the check that the code
# takes the other compiler (phones' toolchains are clang-based). -O1 with line
# tables only: the reports keep their files and lines, and the whole tree
# builds within CI's time on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir=build-asan
flags="-O1 -g1 -DNDEBUG"
config=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" -DIH_SANITIZE=ON -DIH_BENCHMARKS=OFF)
# --unit: the folders whose tests need no physics, renderer, UI or game: the
# store, the log, the data folder, scene, prefab and JSON loading, and
# analytics.
if [ "${1:-}" = --unit ]; then
  shift
  dir=build-asan-unit
  config+=("-DIH_DIRS=platform/input;platform/core;platform/data;platform/analytics")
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
asan="abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$dir"
run=(ctest --output-on-failure -j"$(nproc)" --timeout 900)
if [ $# -gt 0 ]; then
  ASAN_OPTIONS="detect_leaks=1:$asan" "${run[@]}" "$@"
  exit
fi
# The tests whose programs draw with GL (a window or off screen: screenshots
# and pictures) leak inside the GL driver, which is unloaded before the leak
# report, so no suppression can name it: they run with memory errors and
# undefined behaviour checked, leaks not. Every other test is checked for
# leaks too. A new test that draws belongs in this pattern.
windowed='Screenshot|[Pp]ictures|AntiAliasing|RenderScale|inspector_overview_camera'
status=0
ASAN_OPTIONS="detect_leaks=1:$asan" "${run[@]}" -E "$windowed" || status=$?
ASAN_OPTIONS="detect_leaks=0:$asan" "${run[@]}" -R "$windowed" || status=$?
exit $status
