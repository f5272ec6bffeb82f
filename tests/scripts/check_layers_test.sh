#!/usr/bin/env bash
# The include check (scripts/check-layers): passes on this source tree and on
# a small tree whose includes keep to the layer order, and fails, naming the
# file, the line and the include, on a tree with one include of a higher layer
# (and on a relative include or one in angle brackets that reaches one). The
# same for the game's order of areas: a small game tree including only
# downward passes; an include of a higher area, written from the root,
# relative or in angle brackets, fails, and so does a code file in a folder of
# game/ outside the order.
set -uo pipefail
check="$1/scripts/check-layers"
source_dir="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The source tree itself.
if ! out=$("$check" "$source_dir" 2>&1); then fail "the source tree: $out"; fi

# A tree that keeps to the order: every layer includes only itself and below.
good="$work/good"
mkdir -p "$good"/droid/{lang,data,content,graphics,view,app} "$good"/render "$good"/game/net
echo '#pragma once' >"$good/droid/lang/jstr.h"
printf '#include "droid/lang/jstr.h"\n' >"$good/droid/data/json.h"
printf '#include "droid/data/json.h"\n#include "droid/lang/jstr.h"\n' >"$good/droid/content/looper.h"
printf '#include "droid/content/looper.h"\n#include <vector>\n' >"$good/droid/graphics/canvas.h"
printf '#include "droid/graphics/canvas.h"\n#include "window_manager.h"\n' >"$good/droid/view/popup.h"
echo '#pragma once' >"$good/droid/view/window_manager.h"
printf '#include "droid/view/popup.h"\n' >"$good/droid/app/ui_host.h"
printf '#include "droid/app/ui_host.h"\n#include "droid/content/looper.h"\n' >"$good/render/gl.cpp"
printf '#include "droid/app/ui_host.h"\n#include "render/gl.h"\n' >"$good/game/net/Api.cpp"
if ! out=$("$check" "$good" 2>&1); then fail "a tree in layer order: $out"; fi

# One include of a higher layer: the view includes the UI host.
bad="$work/bad"
cp -r "$good" "$bad"
printf '#pragma once\n#include "droid/graphics/canvas.h"\n#include "droid/app/ui_host.h"\n' \
  >"$bad/droid/view/popup.h"
if out=$("$check" "$bad" 2>&1); then
  fail "an include of droid/app in droid/view passed: $out"
fi
grep -q 'droid/view/popup.h:3: #include "droid/app/ui_host.h"' <<<"$out" ||
  fail "the failure does not name the file, the line and the include: $out"
[ "$(grep -c 'may not include' <<<"$out")" = 1 ] || fail "not exactly one offending include: $out"

# The lowest layer including a platform header, a relative include that
# climbs from the graphics into the UI host, and an include in angle brackets
# of the UI host from the content.
worse="$work/worse"
cp -r "$good" "$worse"
mkdir -p "$worse/platform"
echo '#pragma once' >"$worse/platform/host.h"
printf '#include "platform/host.h"\n' >>"$worse/droid/lang/jstr.h"
printf '#include "../app/ui_host.h"\n' >>"$worse/droid/graphics/canvas.h"
printf '#include <droid/app/ui_host.h>\n' >>"$worse/droid/content/looper.h"
if out=$("$check" "$worse" 2>&1); then fail "includes of higher layers passed: $out"; fi
grep -q 'droid/lang/jstr.h:2: #include "platform/host.h"' <<<"$out" ||
  fail "droid/lang including platform not named: $out"
grep -q 'droid/graphics/canvas.h:3: #include "../app/ui_host.h"' <<<"$out" ||
  fail "the relative include into droid/app not named: $out"
grep -q 'droid/content/looper.h:3: #include <droid/app/ui_host.h>' <<<"$out" ||
  fail "the include in angle brackets not named: $out"
[ "$(grep -c 'may not include' <<<"$out")" = 3 ] || fail "not exactly three offending includes: $out"

# A game tree in the game's order: hud includes input and session, world
# includes session and common (once relatively), input includes session, and
# platform includes core, which sits at the top of the game.
game="$work/game"
mkdir -p "$game"/droid/app "$game"/render "$game"/platform "$game"/game/{common,session,world,input,hud,core}
echo '#pragma once' >"$game/droid/app/ui_host.h"
echo '#pragma once' >"$game/render/gl.h"
echo '#pragma once' >"$game/game/common/Id.h"
printf '#pragma once\n#include "game/common/Id.h"\n' >"$game/game/session/Session.h"
printf '#include "game/session/Session.h"\n#include "../common/Id.h"\n' >"$game/game/world/X.cpp"
printf '#pragma once\n#include <game/session/Session.h>\n' >"$game/game/input/Keys.h"
echo '#pragma once' >"$game/game/hud/Y.h"
printf '#include "Y.h"\n#include "game/input/Keys.h"\n#include <game/session/Session.h>\n#include "render/gl.h"\n#include "droid/app/ui_host.h"\n' \
  >"$game/game/hud/Hud.cpp"
printf '#pragma once\n#include "game/hud/Y.h"\n' >"$game/game/core/MainActivity.h"
printf '#include "game/core/MainActivity.h"\n' >"$game/platform/main.cpp"
if ! out=$("$check" "$game" 2>&1); then fail "a game tree in the game's order: $out"; fi

# Each row: a file of the game tree, a line added to it, and the one offence
# the check must then print.
while IFS='|' read -r file line offence; do
  tree="$work/variant"
  rm -rf "$tree"
  cp -r "$game" "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  echo "$line" >>"$tree/$file"
  if out=$("$check" "$tree" 2>&1); then fail "$file with $line passed: $out"; fi
  grep -qxF "$offence" <<<"$out" || fail "$file with $line: not named as \"$offence\": $out"
  [ "$(grep -c '^game/' <<<"$out")" = 1 ] || fail "$file with $line: not exactly one offence: $out"
done <<'EOF'
game/world/X.cpp|#include "game/hud/Y.h"|game/world/X.cpp:3: #include "game/hud/Y.h": game/world may not include game/hud (a higher game area)
game/world/X.cpp|#include "../hud/Y.h"|game/world/X.cpp:3: #include "../hud/Y.h": game/world may not include game/hud (a higher game area)
game/session/Session.h|#include <game/input/Keys.h>|game/session/Session.h:3: #include <game/input/Keys.h>: game/session may not include game/input (a higher game area)
game/unknown/Z.cpp|#include "game/common/Id.h"|game/unknown/Z.cpp: game/unknown is not in the game's order
EOF

# The renderer stands below the platform and the platform below the game:
# only the program's entry point, platform/main.cpp, includes the game.
while IFS='|' read -r file line offence; do
  tree="$work/variant"
  rm -rf "$tree"
  cp -r "$game" "$tree"
  echo '#pragma once' >"$tree/platform/host.h"
  echo "$line" >>"$tree/$file"
  if out=$("$check" "$tree" 2>&1); then fail "$file with $line passed: $out"; fi
  grep -qxF "$offence" <<<"$out" || fail "$file with $line: not named as \"$offence\": $out"
  [ "$(grep -c 'may not include' <<<"$out")" = 1 ] || fail "$file with $line: not exactly one offence: $out"
done <<'EOF'
platform/host.cpp|#include "game/core/MainActivity.h"|platform/host.cpp:1: #include "game/core/MainActivity.h": platform may not include game (a higher layer)
render/opengl.cpp|#include "game/common/Id.h"|render/opengl.cpp:1: #include "game/common/Id.h": render may not include game (a higher layer)
render/opengl.cpp|#include "platform/host.h"|render/opengl.cpp:1: #include "platform/host.h": render may not include platform (a higher layer)
EOF

if [ "$failures" != 0 ]; then exit 1; fi
echo "check-layers: all cases behave"
