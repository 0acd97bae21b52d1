#!/usr/bin/env bash
# fuzz.sh [SECONDS [TARGET...]]: builds the parsers of outside input for Linux and fuzzes them side by side.
# A find is left in build/fuzz. Mend the fault and keep the input in fuzz/corpus, which the tests replay.
. "$(dirname "$0")/common.sh"

cd "$ROOT"
seconds=${1:-600}
targets=("${@:2}")
[ ${#targets[@]} -gt 0 ] || targets=(readers requests vlist devices commands)
out=build/fuzz

sources=(base/text.cpp cfgstore/{tree,vlist}/*.cpp cfgstore/daemon/{*_commands,commit,dispatch,request,store}.cpp
    devservices/edidread/edid.cpp devservices/devctl/presence_tag.cpp agent/common/deadline_source.cpp fuzz/*_target*.cpp)
compile=(ccache clang++-16 -std=c++20 -I. -g -O1 -D_GLIBCXX_ASSERTIONS
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

say "building the fuzzers"
mkdir -p "$out"
printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -I SOURCE sh -c 'mkdir -p "$(dirname "$0")" && "$@" -o "$0"' \
    "$out/SOURCE.o" "${compile[@]}" -c SOURCE
objects=("${sources[@]/#/$out/}")

fuzz() {
    local target=$1
    "${compile[@]}" -DFUZZ_TARGET="$target" fuzz/entry.cpp "${objects[@]/%/.o}" -o "$out/$target" || return
    mkdir -p "$out/$target.corpus"
    nice "$out/$target" -max_total_time="$seconds" -timeout=30 -max_len=10000 -close_fd_mask=2 \
        -dict=fuzz/words.dict -artifact_prefix="$out/$target-" "$out/$target.corpus" "fuzz/corpus/$target" \
        2> "$out/$target.log" || { tail -n 60 "$out/$target.log"; return 1; }
    say "$target: $(tail -n 1 "$out/$target.log"), no find"
}

say "fuzzing ${targets[*]} for $seconds s"
runs=()
for target in "${targets[@]}"; do
    fuzz "$target" &
    runs+=($!)
done
failed=0
for run in "${runs[@]}"; do wait "$run" || failed=1; done
exit $failed
