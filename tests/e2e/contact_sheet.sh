#!/usr/bin/env bash
# Refreshes the small pictures of docs/screens/ from a run of the journeys
# (build/e2e-screenshots/): each scaled to 800 pixels wide, in 128 colours.
set -euo pipefail
cd "$(dirname "$0")/../.."
shots=${1:-build/e2e-screenshots}
while read -r journey screen name; do
  # Pictures are numbered in the order a run took them; the number is left to the glob.
  convert "$(ls "$shots"/"$journey"-[0-9][0-9]-"$screen".png | head -1)" -resize 800x -colors 128 -strip \
    "PNG8:docs/screens/$name.png"
done <<'LIST'
1-healthy health health
2-failing alert alert
2-failing copy-paused copy
1-healthy analysis analysis
3-image files files
1-healthy save-dest save
1-healthy report report
2-failing files-damaged damaged
LIST
