# Shared by scripts/demo and scripts/test: install what is missing, then build.
# Sourced, not run.

set -euo pipefail

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the build, the tests and the demo use. Only missing ones are installed.
DEBIAN_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libicu-dev libspdlog-dev libfmt-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev fontconfig python3-fonttools
  libharfbuzz-bin librsvg2-bin zlib1g-dev
  fonts-urw-base35
  nodejs
)

log() { printf '==> %s\n' "$*" >&2; }

missing_packages() {
  local pkg
  for pkg in "${DEBIAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$pkg"
    fi
  done
}

install_dependencies() {
  local missing
  mapfile -t missing < <(missing_packages)
  if ((${#missing[@]})); then
    log "installing Debian packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if [[ -f "$REPO_ROOT/package-lock.json" ]]; then
    # npm ci wipes node_modules, so only run it when the lock file changed since the last install.
    local stamp="$REPO_ROOT/node_modules/.vexlo-lock-stamp"
    if [[ ! -f "$stamp" ]] || ! cmp -s "$stamp" "$REPO_ROOT/package-lock.json"; then
      log "installing npm packages from package-lock.json"
      (cd "$REPO_ROOT" && npm ci --no-audit --no-fund --loglevel=error)
      cp "$REPO_ROOT/package-lock.json" "$stamp"
    fi
  fi
}

# build PRESET: configure once, then build everything.
build() {
  local preset="${1:-default}"
  cd "$REPO_ROOT"
  log "building (preset $preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}
