#!/usr/bin/env bash
# Installs the Debian packages the project needs (as root, or through sudo), when any is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for p in $(cat .ci/packages.txt); do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup.sh: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
