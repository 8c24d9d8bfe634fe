# Shared by the scripts in this folder: install what is missing, then build.
# Sourced, not run.
#
# A first run prints one "==>" line per phase. What apt-get, dpkg, npm and CMake say goes to
# logs in build/logs/; a failing step shows the end of its log (all of it for a build) and the
# log's path.

set -euo pipefail

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LOG_DIR="$REPO_ROOT/build/logs"

# Debian packages the build, the tests and the demo use. Only missing ones are installed.
DEBIAN_PACKAGES=(
  g++ cmake ninja-build pkg-config dpkg-dev
  libicu-dev libspdlog-dev libfmt-dev libexpected-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfontconfig-dev fontconfig python3-fonttools
  libharfbuzz-bin librsvg2-bin
  fonts-urw-base35
  nodejs
)

log() { printf '==> %s\n' "$*" >&2; }

# run_logged LOG LINES COMMAND...: runs COMMAND with its output appended to LOG. When it fails,
# shows the last LINES lines of LOG (all of it for LINES "all") and where the log is.
run_logged() {
  local file="$1" lines="$2"
  shift 2
  mkdir -p "$(dirname "$file")"
  local status=0
  "$@" >>"$file" 2>&1 </dev/null || status=$?
  if ((status != 0)); then
    log "failed with exit status $status: $*"
    if [[ $lines == all ]]; then
      cat "$file" >&2
    else
      tail -n "$lines" "$file" >&2
    fi
    log "the whole output is in $file"
  fi
  return "$status"
}

missing_packages() {
  local pkg
  for pkg in "${DEBIAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$pkg"
    fi
  done
}

install_debian_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  ((${#missing[@]})) || return 0
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
    # Ask for the password now: once apt-get's output goes to the log, a prompt could go unseen.
    sudo -v
  fi
  local apt_log="$LOG_DIR/apt.log"
  log "installing Debian packages: ${missing[*]} (output in ${apt_log#"$REPO_ROOT/"})"
  mkdir -p "$LOG_DIR"
  : >"$apt_log"
  # env, because sudo drops the caller's environment. dpkg prints its "Unpacking" and "Setting
  # up" lines whatever apt-get's -q says, hence the log. The lock timeout lets a package manager
  # that someone else started on this machine finish first instead of failing at once.
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
  run_logged "$apt_log" 40 "${apt[@]}" update
  run_logged "$apt_log" 40 "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

install_npm_packages() {
  [[ -f "$REPO_ROOT/package-lock.json" ]] || return 0
  # npm ci wipes node_modules, so only run it when the lock file changed since the last install.
  local stamp="$REPO_ROOT/node_modules/.vexlo-lock-stamp"
  if [[ -f "$stamp" ]] && cmp -s "$stamp" "$REPO_ROOT/package-lock.json"; then
    return 0
  fi
  if ! command -v npm >/dev/null; then
    log "npm is missing: Debian's nodejs package comes without it; install the Debian package npm" \
      "(or a Node.js that includes npm) and run this again"
    return 1
  fi
  local npm_log="$LOG_DIR/npm.log"
  log "installing npm packages from package-lock.json (output in ${npm_log#"$REPO_ROOT/"})"
  mkdir -p "$LOG_DIR"
  : >"$npm_log"
  run_logged "$npm_log" 40 env -C "$REPO_ROOT" npm ci --no-audit --no-fund
  cp "$REPO_ROOT/package-lock.json" "$stamp"
}

# The libraries compiled into the module and the agent, from Debian's source packages (Debian's
# patches applied): a Node or Electron host exports its own copies of common libraries, and a
# shared library of ours would bind to those. Debian's static archives are no help: they are not
# position-independent, so they cannot go into the module. cmake/third_party builds them.
THIRD_PARTY_PACKAGES=(freetype harfbuzz simdjson brotli)
THIRD_PARTY_DIR="$REPO_ROOT/build/third_party"

install_third_party_sources() {
  local pkg missing=()
  for pkg in "${THIRD_PARTY_PACKAGES[@]}"; do
    [[ -f "$THIRD_PARTY_DIR/src/$pkg/.vexlo-unpacked" ]] || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  local sources_log="$LOG_DIR/sources.log"
  log "fetching Debian source packages: ${missing[*]} (output in ${sources_log#"$REPO_ROOT/"})"
  mkdir -p "$LOG_DIR"
  : >"$sources_log"
  # apt-get with a state of its own, so that the system's sources stay as they are and nothing
  # needs root.
  local apt_dir="$THIRD_PARTY_DIR/apt" codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$THIRD_PARTY_DIR/downloads" \
    "$THIRD_PARTY_DIR/src"
  cat >"$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o APT::Sandbox::User=root -o Acquire::Retries=3)
  run_logged "$sources_log" 40 "${apt[@]}" update
  for pkg in "${missing[@]}"; do
    local downloads="$THIRD_PARTY_DIR/downloads/$pkg"
    rm -rf "$downloads" "$THIRD_PARTY_DIR/src/$pkg"
    mkdir -p "$downloads"
    # apt checks what it fetched against the signed index. A mirror may lack the newest
    # security upload's files for a while; the release's own version is the fallback.
    if ! env -C "$downloads" "${apt[@]}" source --download-only "$pkg" >>"$sources_log" 2>&1 </dev/null; then
      rm -rf "$downloads" && mkdir -p "$downloads"
      run_logged "$sources_log" 40 env -C "$downloads" "${apt[@]}" source --download-only "$pkg/$codename"
    fi
    local dsc
    dsc="$(find "$downloads" -maxdepth 1 -name '*.dsc' -printf '%f\n' | head -n 1)"
    run_logged "$sources_log" 40 env -C "$downloads" dpkg-source -x "$dsc" unpacked
    mv "$downloads/unpacked" "$THIRD_PARTY_DIR/src/$pkg"
    # The version, for the build log and for anyone asking what went into a binary.
    basename "$dsc" .dsc >"$THIRD_PARTY_DIR/src/$pkg/.vexlo-unpacked"
    rm -rf "$downloads"
  done
}

install_dependencies() {
  install_debian_packages
  install_npm_packages
  install_third_party_sources
}

# build PRESET [TARGET...]: configures, then builds the targets, or everything when none is named.
# On a terminal ninja keeps its status to one line and prints errors in full itself; elsewhere
# (CI, a pipe) the build's output goes to a log that is printed in full when the build fails.
build() {
  local preset="${1:-default}"
  (($# == 0)) || shift
  local targets=("$@")
  cd "$REPO_ROOT"
  local configure_log="$LOG_DIR/configure-$preset.log" build_log="$LOG_DIR/build-$preset.log"
  local command=(cmake --build --preset "$preset")
  ((${#targets[@]} == 0)) || command+=(--target "${targets[@]}")
  local what="${targets[*]:-everything}"
  mkdir -p "$LOG_DIR"
  : >"$configure_log"
  if [[ -t 1 && ${TERM:-dumb} != dumb && -z ${CI:-} ]]; then
    log "building $what (preset $preset)"
    run_logged "$configure_log" all cmake --preset "$preset"
    "${command[@]}"
  else
    log "building $what (preset $preset; output in ${build_log#"$REPO_ROOT/"})"
    run_logged "$configure_log" all cmake --preset "$preset"
    : >"$build_log"
    run_logged "$build_log" all "${command[@]}"
  fi
}
