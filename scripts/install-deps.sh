#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the client
# needs. Does nothing (and needs no network) when all of them are present.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  build-essential cmake ninja-build ccache pkg-config git clang-format
  clang libclang-rt-14-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # benchmark peers: nlohmann::json and RapidJSON for the JSON benchmark,
  # msgpack-c++ for the game-frame benchmark (benchmarks only)
  nlohmann-json3-dev rapidjson-dev libmsgpack-cxx-dev
  # libraries
  libsdl2-dev libasound2-dev libcairo2-dev libharfbuzz-dev libicu-dev libcurl4-openssl-dev
  libssl-dev zlib1g-dev libstb-dev libwebp-dev libjpeg62-turbo-dev libvulkan-dev libgl-dev libegl-dev
  # shader compiler
  glslang-tools
  # Unicode data for regenerating the character tables
  unicode-data
  # window and GPU tests: Xvfb with Mesa's llvmpipe and lavapipe
  xvfb xauth libgl1-mesa-dri mesa-vulkan-drivers vulkan-validationlayers
  # the end-to-end test's real X input, Pillow to read its captures, and a
  # window manager that answers its full-screen request as a desktop does
  xdotool python3-pil openbox
  # test server and font tools
  python3 python3-msgpack openssl woff2 nodejs
  # web links
  xdg-utils
  # system font fallback
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-symbola
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm comes with some Node.js builds; install Debian's only where there is none.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The packaged fonts (assets/fonts), from pinned npm packages; a no-op once laid out.
"$(dirname "$0")/../tools/make-fonts"
