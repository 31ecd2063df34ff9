#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed game from there, far from
# the source tree: its assets, its desktop entry and icon, its man pages.
#   InstallTest.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
for file in bin/brimo bin/brimo-devserver bin/brimo-economy share/applications/brimo.desktop \
  share/icons/hicolor/256x256/apps/brimo.png share/brimo/assets/Ball/1.json; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -q '^Exec=brimo$' "$prefix/share/applications/brimo.desktop"
if command -v help2man > /dev/null; then
  for page in brimo brimo-devserver brimo-economy; do
    grep -q 'version' "$prefix/share/man/man1/$page.1" || { echo "no man page $page.1"; exit 1; }
  done
fi
cd /
report=$(env -u BRIMO_ASSETS "$prefix/bin/brimo" --headless --frames 30 --data-dir "$prefix/data" \
  --config-url "http://127.0.0.1:1/{0}" --server-url "http://127.0.0.1:1/api/" \
  --event-url "http://127.0.0.1:1/" --error-url "http://127.0.0.1:1" 2> "$prefix/err.txt")
case "$report" in
  '{"frames":30,'*) ;;
  *) echo "the installed game did not play: $report"; cat "$prefix/err.txt"; exit 1 ;;
esac
"$prefix/bin/brimo-devserver" --version | grep -q '^brimo-devserver '
