#!/usr/bin/env bash
# Configures (once) and builds the project into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache makes rebuilds after a branch switch cheap; the build works without it.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# A build folder configured at another path (the checkout was moved or
# copied) cannot be reused: CMake would rebuild the old place. Start afresh.
if [ -f build/CMakeCache.txt ]; then
  configured=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' build/CMakeCache.txt)
  if [ "$configured" != "$(pwd -P)/build" ] && [ "$configured" != "$(pwd)/build" ]; then
    echo "build/ was configured in $configured; rebuilding it here"
    rm -rf build
  fi
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build build -j"${IH_JOBS:-$(nproc)}"
