#!/usr/bin/env bash
# The include check (scripts/check-layers): passes on this source tree and on
# a small tree whose includes keep to the layer order, and fails, naming the
# file, the line and the include, on a tree with one include of a higher layer
# (and on a relative include or one in angle brackets that reaches one).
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

if [ "$failures" != 0 ]; then exit 1; fi
echo "check-layers: all cases behave"
