#!/usr/bin/env bash
# Configures (once) and builds the project into ./build.
# IH_COMPILER=clang builds with clang into ./build-clang instead.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
# Line tables only (-g1): backtraces and debuggers keep their files and lines,
# and the tree takes a quarter of the disk full debug information needs
# (0.5 GB against 2 GB), which matters on a machine with little space left.
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ "${IH_COMPILER:-gcc}" = clang ]; then
  dir=build-clang
  # Optimised without debug information: this tree is for checking that clang
  # takes the code and passes the tests, and that keeps its build short.
  config=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# ccache makes rebuilds after a branch switch cheap; the build works without it.
if command -v ccache >/dev/null; then config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# A build folder configured at another path (the checkout was moved or
# copied) cannot be reused: CMake would rebuild the old place. Start afresh.
if [ -f "$dir/CMakeCache.txt" ]; then
  configured=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$dir/CMakeCache.txt")
  if [ "$configured" != "$(pwd -P)/$dir" ] && [ "$configured" != "$(pwd)/$dir" ]; then
    echo "$dir/ was configured in $configured; rebuilding it here"
    rm -rf "$dir"
  fi
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${config[@]}" >/dev/null
fi
cmake --build "$dir" -j"${IH_JOBS:-$(nproc)}"
