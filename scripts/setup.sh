#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need (Lua, glm, Bullet, libccd, Recast and Embree
# are benchmark peers only, FFTW a test and benchmark reference; nothing in the program links them). glslc, the SPIR-V
# tools and SPIRV-Cross compile and reflect the GPU programs at build time; the Vulkan loader, Mesa's drivers (a software
# rasterizer among them) and the validation layer run them. Xvfb gives the window tests an X display of their own, which
# xwininfo (x11-utils) measures, xwd (x11-apps) photographs and xdotool types and clicks into; a
# PulseAudio server with a null sink takes the sound test's mix, which parec (pulseaudio-utils) records. zopflipng
# (zopfli) packs the expected pictures scripts/regenerate-pictures.sh writes smaller, losslessly.
# Safe to run again: packages already present are left alone and apt is not asked.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  zlib1g-dev libdeflate-dev libtinyxml2-dev libogg-dev libvorbis-dev libsndfile1-dev libimath-dev libpng-dev libstb-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libfreetype-dev fonts-dejavu-core fonts-droid-fallback
  libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  liblua5.4-dev libglm-dev libbullet-dev libccd-dev librecast-dev libembree-dev
  libfftw3-dev
  glslc spirv-tools libspirv-cross-c-shared-dev
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers
  xvfb x11-apps x11-utils xdotool
  pulseaudio pulseaudio-utils
  zopfli
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
