#!/usr/bin/env bash
# Builds the Debian package a listener installs, from this working tree:
#   bash scripts/package.sh
# writes build/package/talvoranest_<version>_<architecture>.deb, which installs with
#   sudo apt install ./build/package/talvoranest_*.deb
# and build/package/screenshot.png, the window's picture that software centres show (publish it
# where the metainfo's screenshot address says: cmake -DTALVORANEST_SCREENSHOT_URL=...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh default
rm -rf build/package
cpack --config build/CPackConfig.cmake -B build/package
rm -rf build/package/_CPack_Packages
ctest --test-dir build -R '^ui_window_screenshot$' --output-on-failure >/dev/null
cp build/ui-window.png build/package/screenshot.png
ls build/package/*.deb
