SOURCE=openssl

build() {
    # Debian's patches break the 32-bit assembly.
    local target=(mingw64)
    [ "$ARCH" = x64 ] || target=(mingw no-asm)
    # No configuration file is loaded: on a device its built-in path would be anybody's to create.
    ./Configure "${target[@]}" no-shared no-tests no-module no-autoload-config --cross-compile-prefix="$TRIPLET-" \
        --prefix="$PREFIX" --libdir=lib -D_WIN32_WINNT=0x0601
    make build_libs
    make install_dev
}
