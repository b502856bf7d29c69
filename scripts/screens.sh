#!/usr/bin/env bash
# Remakes every picture in docs/screens/: builds the game, then runs each
# automation script in scripts/screens/ headless (drawn off-screen, the same
# pictures a window gives, with no display), in a fresh data folder, from
# docs/screens/, so that the scripts' screenshot commands write the pictures
# there. A script's "# args:" first
# line sets its window size and first scene.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for script in scripts/screens/*.script; do
  name=$(basename "$script" .script)
  echo "screens: $name"
  if ! (cd docs/screens && "$root/build/src/app/ironhaul" --headless --data-dir "$work/$name" \
        --script "$root/$script"); then
    echo "screens: $script failed" >&2
    status=1
  fi
done
exit $status
