#!/usr/bin/env bash
# Installs what is missing on a fresh Debian machine; on a set-up machine it installs nothing.
set -euo pipefail

KELMORA_PACKAGES=(g++ cmake ninja-build googletest libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libboost1.81-dev)
if [ -f "$(dirname "${BASH_SOURCE[0]}")/packages.extra" ]; then
  while read -r p; do [ -n "$p" ] && KELMORA_PACKAGES+=("$p"); done \
    < "$(dirname "${BASH_SOURCE[0]}")/packages.extra"
fi

missing=()
for p in "${KELMORA_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  # --no-remove: never take away a package that conflicts with ours (another Boost, say).
  if ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends --no-remove \
      "${missing[@]}"; then
    removals=$("${as_root[@]}" apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null \
      | sed -n 's/^Remv \([^ ]*\).*/\1/p' | tr '\n' ' ')
    if [ -n "$removals" ]; then
      echo "Kelmora needs ${missing[*]}, but installing them would remove: ${removals% }." >&2
      echo "Nothing was removed. Remove or replace those packages yourself if you agree, then run this again." >&2
    else
      echo "Could not install ${missing[*]} with apt-get (see its message above)." >&2
    fi
    exit 1
  fi
fi

if [ -f web/package-lock.json ]; then
  if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund)
  fi
  if grep -q '"build"' web/package.json; then
    (cd web && npm run --silent build)
  fi
fi
