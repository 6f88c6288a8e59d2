#!/bin/sh
# apt-get for another architecture with a private state, cache and package
# lists in APT_DIR (the host's sources and keys): downloads and dry runs
# only, the host's packages stay as they are. `update` first.
#   usage: target_apt.sh ARCH APT_DIR APT-GET-ARGUMENTS...
set -e
arch=$1
apt_dir=$2
shift 2
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
apt_dir=$(cd "$apt_dir" && pwd)  # apt reads relative folders from /
[ -f "$apt_dir/status" ] || : > "$apt_dir/status"
exec apt-get -q -o APT::Architecture="$arch" -o APT::Architectures="$arch" \
    -o Dir::State="$apt_dir" -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::State::status="$apt_dir/status" -o Dir::Cache="$apt_dir" \
    -o Dir::Cache::Archives="$apt_dir/archives" \
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
