# Shared by scripts/play, scripts/test and scripts/check-style: install what a fresh Debian 12
# machine lacks, then configure and build. Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PRALVIO_BUILD_DIR:-$ROOT/build}"

# What playing needs: the compilers and the libraries of the game, and what makes its assets
# (Cairo, FreeType, the fonts), in scripts/apt-packages.txt. What the tests, benchmarks and
# checks add (GoogleTest, Google Benchmark, the JDK, clang, Xvfb...) is in
# scripts/apt-packages-test.txt.
BASE_PACKAGES=(build-essential cmake ninja-build pkg-config git)

# ensure_packages [play]: installs what is missing of everything, or of what playing needs only.
ensure_packages() {
  local wanted=("${BASE_PACKAGES[@]}") missing=() p list lists=(apt-packages.txt apt-packages-test.txt)
  [ "${1:-}" = play ] && lists=(apt-packages.txt)
  for list in "${lists[@]}"; do
    [ -f "$ROOT/scripts/$list" ] || continue
    while read -r p; do
      p="${p%%#*}"; p="${p// /}"
      [ -n "$p" ] && wanted+=("$p")
    done < "$ROOT/scripts/$list"
  done
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# configure BUILD_DIR [extra cmake arguments...]
# The build type is RelWithDebInfo unless the arguments name another (-DCMAKE_BUILD_TYPE=...).
configure() {
  local dir="$1"; shift
  local type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) a
  for a in "$@"; do
    case "$a" in -DCMAKE_BUILD_TYPE=*) type=() ;; esac
  done
  cmake -S "$ROOT" -B "$dir" -G Ninja "${type[@]}" "$@"
}

# configure_and_build BUILD_DIR [extra cmake arguments...]
configure_and_build() {
  configure "$@"
  cmake --build "$1"
}
