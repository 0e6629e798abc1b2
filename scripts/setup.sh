#!/usr/bin/env bash
# Installs every Debian package that building, testing and running hearth needs, when it is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3 clang libclang-rt-14-dev
  liblua5.3-dev lua5.3 lua-socket lua-lpeg lua-cjson
  libcurl4-openssl-dev curl libssl-dev openssl nettle-dev zlib1g-dev liblzma-dev xz-utils gzip tzdata
  libisal-dev libxxhash-dev libpng-dev rapidjson-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libbenchmark-dev nginx-light
  libsndfile1-dev libsamplerate0-dev sox
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fontconfig fonts-noto-cjk fonts-wqy-microhei
  libegl-dev libgles-dev libegl1-mesa-dev libgl1-mesa-dri libcairo2-dev libsdl2-dev xvfb xdotool x11-apps
  libstb-dev libtweeny-dev libboost-graph-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages and not root; run as root: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
  # The packaged nginx starts a system service on install; the tests run their own instances. Only
  # the nginx installed here is stopped: one that was on the machine before is left alone.
  if [[ " ${missing[*]} " == *" nginx-light "* ]]; then
    if command -v systemctl >/dev/null 2>&1; then systemctl disable --now nginx >/dev/null 2>&1 || true; fi
    if [ -f /run/nginx.pid ]; then nginx -s quit >/dev/null 2>&1 || true; fi
  fi
fi
echo "setup: all packages present"
