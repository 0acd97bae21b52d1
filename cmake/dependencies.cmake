# The libraries that scripts/deps.sh has built, as targets.

set(VEMO_DEPS ${CMAKE_BINARY_DIR}/deps)

# Headers are named by their place in the cache, which is the same for every clone, so that ccache is shared.
function(_vemo_dependency name recipe)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES;NEEDS;DEFINES")
    file(REAL_PATH ${recipe} prefix BASE_DIRECTORY ${VEMO_DEPS})
    list(TRANSFORM arg_FILES PREPEND ${prefix}/lib/)
    add_library(dep::${name} INTERFACE IMPORTED)
    target_include_directories(dep::${name} INTERFACE ${prefix}/include)
    target_link_libraries(dep::${name} INTERFACE ${arg_FILES} ${arg_NEEDS})
    target_compile_definitions(dep::${name} INTERFACE ${arg_DEFINES})
endfunction()

# The nested build of the delivery's 64-bit libraries needs GoogleTest alone, from the place that the delivery's build
# gives it.
if(VEMO_COMPANIONS_OF)
    _vemo_dependency(gtest ${VEMO_COMPANION_GTEST} FILES libgmock_main.a libgmock.a libgtest.a
        DEFINES GTEST_HAS_PTHREAD=0)
    return()
endif()
_vemo_dependency(gtest googletest FILES libgmock_main.a libgmock.a libgtest.a DEFINES GTEST_HAS_PTHREAD=0)
_vemo_dependency(openssl openssl FILES libssl.a libcrypto.a NEEDS ws2_32 crypt32 bcrypt)
_vemo_dependency(libssh2 libssh2 FILES libssh2.a NEEDS dep::openssl)
_vemo_dependency(curl curl FILES libcurl.a NEEDS dep::libssh2 DEFINES CURL_STATICLIB)
_vemo_dependency(lua lua FILES liblua.a)

file(REAL_PATH ${VEMO_DEPS}/qt qt)
list(APPEND CMAKE_FIND_ROOT_PATH ${qt})
find_package(Qt5 REQUIRED COMPONENTS Core Gui Widgets Svg PATHS ${qt} NO_DEFAULT_PATH)

# Qt's run time ships beside the programs, with the compiler's, which Qt needs.
vemo_stage(bin ${qt}/bin/Qt5Core.dll ${qt}/bin/Qt5Gui.dll ${qt}/bin/Qt5Widgets.dll ${qt}/bin/Qt5Svg.dll)
vemo_stage(bin/platforms ${qt}/plugins/platforms/qwindows.dll)
vemo_stage(bin/styles ${qt}/plugins/styles/qwindowsvistastyle.dll)
foreach(format gif ico jpeg svg)
    vemo_stage(bin/imageformats ${qt}/plugins/imageformats/q${format}.dll)
endforeach()
file(GLOB compiler_run_time
    /usr/lib/gcc/${VEMO_TRIPLET}/*-posix/libstdc++-6.dll /usr/lib/gcc/${VEMO_TRIPLET}/*-posix/libgcc_s_*.dll
    /usr/${VEMO_TRIPLET}/lib/libwinpthread-1.dll)
vemo_stage(bin ${compiler_run_time})
