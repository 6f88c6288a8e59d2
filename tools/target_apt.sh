#!/bin/sh
# apt-get for another architecture with a private state, cache and package
# lists in APT_DIR (the host's sources and keys): downloads and dry runs
# only, the host's packages stay as they are. `update` first.
# With TARGET_SUITE set (bullseye), the lists are that release's from the
# host's own Debian mirror, for an older C library than the host's.
#   usage: [TARGET_SUITE=SUITE] target_apt.sh ARCH APT_DIR APT-GET-ARGUMENTS...
set -e
arch=$1
apt_dir=$2
shift 2
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
apt_dir=$(cd "$apt_dir" && pwd)  # apt reads relative folders from /
[ -f "$apt_dir/status" ] || : > "$apt_dir/status"
sources=""
if [ -n "$TARGET_SUITE" ]; then
    if [ ! -s "$apt_dir/sources.list" ]; then
        # The mirror the host's own release comes from.
        . /etc/os-release
        mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 2>/dev/null |
                 awk -v r="$VERSION_CODENAME" '$1 == r { print $2; exit }')
        # Before the host's first `apt-get update` apt lists no targets: read its sources.
        [ -n "$mirror" ] || mirror=$(python3 - "$VERSION_CODENAME" <<'PY'
import glob, re, sys
release = sys.argv[1]
for path in sorted(glob.glob("/etc/apt/sources.list") + glob.glob("/etc/apt/sources.list.d/*.list")):
    for line in open(path):
        m = re.match(r"\s*deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+(\S+)", line)
        if m and m.group(2) == release:
            print(m.group(1)); sys.exit()
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = dict((k.strip(), v.split()) for k, _, v in (l.partition(":") for l in stanza.splitlines())
                      if not k.startswith("#") and v)
        if "deb" in fields.get("Types", []) and release in fields.get("Suites", []) and fields.get("URIs"):
            print(fields["URIs"][0]); sys.exit()
PY
)
        [ -n "$mirror" ] || { echo "target_apt: no Debian mirror for $VERSION_CODENAME in the host's sources" >&2; exit 1; }
        mkdir -p "$apt_dir/sources.list.d"
        echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $TARGET_SUITE main" \
            > "$apt_dir/sources.list"
    fi
    sources="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/sources.list.d"
fi
exec apt-get -q -o APT::Architecture="$arch" -o APT::Architectures="$arch" \
    -o Dir::State="$apt_dir" -o Dir::State::Lists="$apt_dir/lists" \
    -o Dir::State::status="$apt_dir/status" -o Dir::Cache="$apt_dir" \
    -o Dir::Cache::Archives="$apt_dir/archives" \
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root $sources "$@"
