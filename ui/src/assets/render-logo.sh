#!/bin/sh
# Renders the logo drawn in logo.svg to the PNG the page ships (367 by 294, with alpha).
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
cd "$(dirname "$0")"
rsvg-convert --width 367 --height 294 --format png --output logo.png logo.svg
