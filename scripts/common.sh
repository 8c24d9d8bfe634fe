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
  g++ cmake ninja-build pkg-config
  libicu-dev libspdlog-dev libfmt-dev libsimdjson-dev libexpected-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev fontconfig python3-fonttools
  libharfbuzz-bin librsvg2-bin zlib1g-dev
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

install_dependencies() {
  install_debian_packages
  install_npm_packages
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
