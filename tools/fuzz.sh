#!/bin/sh
# Runs the fuzz target for a bounded time. A crash or broken invariant it
# finds is copied to tests/regressions/, where ctest replays it from then on.
#   tools/fuzz.sh BUILD_DIR SECONDS
set -e
build=$1
seconds=$2
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
mkdir -p "$corpus" "$findings"
cp tests/regressions/*.bin "$corpus"/ 2>/dev/null || true
status=0
# Inputs are scripts of presses, and whole games need long ones: libFuzzer's
# length control would keep them at a few bytes for the whole run, so it is
# off, and they may grow to MAX_LEN bytes (longer ones only run slower).
MAX_LEN=256
SDL_VIDEODRIVER=dummy "$build/tools/pelk_fuzz" "$corpus" \
    -max_total_time="$seconds" -len_control=0 -max_len=$MAX_LEN -timeout=60 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 || status=$?
found=0
for f in "$findings"/crash-* "$findings"/timeout-* "$findings"/leak-* "$findings"/oom-*; do
    [ -e "$f" ] || continue
    name=fuzz_$(basename "$f" | tr -c 'a-zA-Z0-9_\n' '_')
    cp "$f" "tests/regressions/$name.bin"
    echo "fuzz: finding stored as tests/regressions/$name.bin (replayed by make test)"
    found=1
done
if [ $found = 1 ] || [ $status != 0 ]; then
    exit 1
fi
echo "fuzz: no finding in $seconds s"
