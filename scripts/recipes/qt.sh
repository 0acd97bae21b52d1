SOURCE=qtbase-opensource-src

build() {
    # Debian strips the header that tablet events need.
    ./configure -prefix "$PREFIX" -xplatform win32-g++ -device-option "CROSS_COMPILE=$TRIPLET-" \
        -opensource -confirm-license -release -shared -optimize-size -nomake examples -nomake tests \
        -no-opengl -no-dbus -no-icu -no-openssl -no-direct2d \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz \
        -no-feature-{tabletevent,sql,network,concurrent,xml,testlib,vulkan} \
        QMAKE_LFLAGS+=-Wl,--dynamicbase,--nxcompat
    make
    make install

    # A Qt module installs into the prefix of its qmake, so Svg belongs to this recipe.
    "$ROOT/scripts/fetch-source.sh" qtsvg-opensource-src "$PWD/../svg"
    cd ../svg
    "$PREFIX/bin/qmake"
    make
    make install
}
