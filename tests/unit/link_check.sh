#!/usr/bin/env bash
# Fails when a test program of platform-neutral code links a UI toolkit or web engine.
# Usage: link_check.sh [--allow-jsc] program...
set -euo pipefail
pattern='libgtk-|libgdk-|libwebkit2gtk|libjavascriptcoregtk'
if [ "${1:-}" = "--allow-jsc" ]; then
  pattern='libgtk-|libgdk-|libwebkit2gtk'
  shift
fi
status=0
for program in "$@"; do
  if found=$(ldd "$program" | grep -E "$pattern"); then
    echo "$program links: $found"
    status=1
  fi
done
exit $status
