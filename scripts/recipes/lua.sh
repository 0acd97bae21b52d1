SOURCE=lua5.1

build() {
    # Compiled as C++, a script error is an exception and runs our destructors.
    cd src
    rm lua.c luac.c print.c
    "$TRIPLET-g++" -x c++ -O2 -c ./*.c
    mkdir -p "$PREFIX/lib" "$PREFIX/include"
    "$TRIPLET-ar" rcs "$PREFIX/lib/liblua.a" ./*.o
    cp lua.h luaconf.h lualib.h lauxlib.h "$PREFIX/include"
}
