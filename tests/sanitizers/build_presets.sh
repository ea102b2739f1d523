#!/usr/bin/env bash
# Builds every target of the sanitizer and fuzz presets (asan, tsan, fuzz), each in its own tree
# beside the default one, so that a link or compile fault there cannot stay unseen until someone
# needs them. -j4 at most: the machine may be shared. Ends with the first preset that fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
for preset in asan tsan fuzz; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${PLEKTRA_SANITIZER_JOBS:-4}"
done
