#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: apt is skipped when everything is present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git
  qtbase5-dev qtdeclarative5-dev libqt5svg5-dev qttools5-dev-tools
  qtbase5-private-dev qtdeclarative5-private-dev
  libqt5sql5-sqlite libqt5sql5-odbc unixodbc unixodbc-dev odbcinst libsqliteodbc
  libboost-dev libboost-graph-dev libboost-iostreams-dev libboost-container-dev
  libcereal-dev libfmt-dev libspdlog-dev nlohmann-json3-dev libdraco-dev
  zlib1g-dev libssl-dev libedit-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libocct-ocaf-dev libtbb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Header-only CGAL: the kit's triangulation of plane faces of many edges, and with Clipper the
  # test-only geometry oracles of the nesting's integer geometry.
  libcgal-dev libpolyclipping-dev
  fonts-dejavu-core fonts-roboto-unhinted fonts-glyphicons-halflings
  tmux curl openssl python3 python3-ezdxf clang-format-14
  # The guides' examples print what the program answers with jq.
  jq
  # The barcode font is generated in the build; reports are read back by the tests as a reader would
  # (PDF pages as pictures, barcodes decoded, the HTML page opened in a headless browser).
  python3-fonttools poppler-utils zbar-tools chromium
  nodejs
  # The HTTP server's throughput beside the yardstick server, measured with ab as well.
  apache2-utils
  # Draco's own encoder (draco_encoder), the yardstick of the glTF export's mesh compression.
  draco
)
# The script modules' toolchain runs on Node. NodeSource's nodejs package
# carries npm itself and conflicts with Debian's npm, so npm is only asked for
# when no npm is there.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

# The TypeScript compiler of the script modules and the browser libraries of
# exported pages, exactly as js/package-lock.json pins them; reinstalled when the
# lock file changed since the last install. Package install scripts never run:
# nothing downloaded is executed at install time.
install_node_modules_in() {
  local dir stamp lock_sum
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../$1" && pwd)"
  stamp="$dir/node_modules/.kelo-package-lock.sha256"
  lock_sum="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$lock_sum" ]; then
    echo "install-deps: $1/node_modules up to date"
    return
  fi
  echo "install-deps: npm ci in $1/"
  (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
  echo "$lock_sum" >"$stamp"
}

# The glTF validator of the export tests (tools/gltf-check) is a test tool
# with its own lock file.
install_node_modules() {
  install_node_modules_in js
  install_node_modules_in tools/gltf-check
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  install_node_modules
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

install_node_modules
