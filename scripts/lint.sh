#!/usr/bin/env bash
# lint.sh [FOLDER...]: checks the formatting of all C++ files, and runs clang-tidy on what ships.
. "$(dirname "$0")/common.sh"

cd "$ROOT"
scripts/build.sh x64
sources() { git ls-files --cached --others --exclude-standard -- "${@:-.}" | { grep -E '\.(cpp|h)$' || true; }; }

say "clang-format"
sources "$@" | xargs -r clang-format --dry-run --Werror

# Clang does not find the headers of Debian's cross compiler by itself.
gcc_headers=$(echo /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++)
tidy=(clang-tidy-16 -p build/x64 --quiet
    --extra-arg={-isystem"$gcc_headers",-isystem"$gcc_headers/x86_64-w64-mingw32",-w})

say "clang-tidy"
sources "$@" | { grep '\.cpp$' | grep -vE '(^|/)(tests|bench|fuzz)/' || true; } |
    xargs -r -n 1 -P "$JOBS" "${tidy[@]}" 2>&1 |
    { grep -vE '^[0-9]+ warnings? generated' || true; }
