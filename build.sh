#!/usr/bin/env bash
# Installs the Debian packages the kit needs (when missing), then configures
# and builds it into build/ (staging tree: build/stage/api, build/stage/bin).
#   ./build.sh              packages + release build of the kit, its tools and
#                           the simulated installation build/stage-sim
#                           (zelosnap, zeloconfig, the simulated grabber)
#   ./build.sh --all        the same, plus every test and benchmark
#   ./build.sh --deps-only  packages only
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang clang-tidy libclang-rt-14-dev lld pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          libusb-dev umockdev libumockdev-dev libglib2.0-dev libaravis-dev libusb-1.0-0-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
targets=(--target kit zelo_stage_sim)
case "${1:-}" in
  --deps-only) exit 0 ;;
  --all) targets=() ;;
  "") ;;
  *) echo "usage: $0 [--all | --deps-only]" >&2; exit 2 ;;
esac

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build "${targets[@]}"
