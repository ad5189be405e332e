#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a desktop would see it: the
# files are where the desktop looks, the desktop entry and store metadata validate, and the
# installed game runs from / on its installed data (not the source tree's).
#   check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
id=com.talvogames.vexol
for f in bin/vexol share/vexol/levels/level001.txt share/vexol/lang/phrases.json \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/man/man6/vexol.6.gz; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
# Nothing of the build or the tests is installed.
extra=$(cd "$prefix" && find . -type f | grep -Ev '^\./(bin/vexol|share/(vexol|applications|metainfo|icons|man)/)' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
else
  echo "note: desktop-file-validate not installed; skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" \
    || fail "metainfo"
else
  echo "note: appstreamcli not installed; skipped"
fi
zcat "$prefix/share/man/man6/vexol.6.gz" | grep -q 'autoplay' || fail "the man page lists every option"

version=$("$prefix/bin/vexol" --version)
[[ "$version" == "Vexol v"* ]] || fail "--version printed '$version'"

# From /, with a player's home of its own: the installed data is used. Take level 2 out of
# the installed copy: a game reading the source tree would still find it.
rm "$prefix/share/vexol/levels/level002.txt"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share"
unset VEXOL_DATA_DIR_SHIPPED VEXOL_DATA_HOME
mkdir -p "$HOME"
out=$(cd / && "$prefix/bin/vexol" --headless --autoplay 1) || fail "level 1 not cleared: $out"
echo "$out"
if (cd / && "$prefix/bin/vexol" --headless --autoplay 2 >/dev/null 2>&1); then
  fail "level 2 was found though it is not installed"
fi
[ ! -e "$HOME/.local/share/vexol" ] || fail "an automated run touched the player's data"
echo "install tree ok"
