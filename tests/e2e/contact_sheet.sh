#!/usr/bin/env bash
# Refreshes the small pictures of docs/screens/ from a run of the journeys
# (build/e2e-screenshots/): each scaled to 800 pixels wide, in 128 colours.
set -euo pipefail
cd "$(dirname "$0")/../.."
shots=${1:-build/e2e-screenshots}
while read -r shot name; do
  convert "$shots/$shot.png" -resize 800x -colors 128 -strip "PNG8:docs/screens/$name.png"
done <<'LIST'
1-healthy-02-health health
2-failing-03-alert alert
2-failing-07-copy-paused copy
1-healthy-06-analysis analysis
3-image-05-files files
1-healthy-09-save-dest save
LIST
