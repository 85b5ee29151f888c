# Shared by the README's commands: installs what is missing, configures and builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}

# Installs the Debian packages that are not there yet (only those).
ensure_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libssl-dev qt6-base-dev qt6-qpa-plugins qt6-webengine-dev tcl8.6 tk8.6 tcl8.6-dev tk8.6-dev tkcon)
# The test command's other runs: a zone with daylight saving time, a German locale, libFuzzer.
TEST_PACKAGES=(tzdata locales)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# configure_and_build DIR [cmake options...] -- [targets...]
configure_and_build() {
  local dir=$1; shift
  local opts=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$ROOT" -B "$dir" -G Ninja "${launcher[@]}" "${opts[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    ninja -C "$dir" -j "$JOBS" "${targets[@]}"
  else
    ninja -C "$dir" -j "$JOBS"
  fi
}
