# Compiler settings, and the functions that declare what VEMO builds.

set(VEMO_STAGE ${CMAKE_BINARY_DIR}/stage/VEMO)   # the product folder
set(VEMO_TEST_DIR ${CMAKE_BINARY_DIR}/testbin)   # unit tests, doubles and benchmark programs

# The 64-bit libraries of the 32-bit delivery, its "companions", come from a nested build into the same stage, and
# with them the test programs that a 64-bit host of theirs needs, into testbin/x64. Tests are built in each build's
# own width: for the delivery they are 32-bit, as the programs that they meet are.
if(VEMO_COMPANIONS_OF)
    set(VEMO_STAGE ${VEMO_COMPANIONS_OF})
    set(VEMO_TEST_DIR ${VEMO_TEST_COMPANIONS_IN})
else()
    set(VEMO_TESTS ON)
endif()
if(NOT VEMO_COMPANIONS_OF AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Their unit tests link the GoogleTest of 64 bits that scripts/build.sh links into deps-x64. Its own place is
    # passed, so that a new one configures the nested build again.
    file(REAL_PATH ${CMAKE_BINARY_DIR}/deps-x64/googletest companion_gtest)
    include(ExternalProject)
    ExternalProject_Add(nested_x64 SOURCE_DIR ${PROJECT_SOURCE_DIR} BUILD_ALWAYS ON INSTALL_COMMAND ""
        CMAKE_ARGS --toolchain ${CMAKE_CURRENT_LIST_DIR}/toolchain-x64.cmake -DVEMO_COMPANIONS_OF=${VEMO_STAGE}
            -DVEMO_TEST_COMPANIONS_IN=${VEMO_TEST_DIR}/x64 -DVEMO_COMPANION_GTEST=${companion_gtest}
        BUILD_COMMAND ninja --quiet companions LOG_CONFIGURE ON LOG_OUTPUT_ON_FAILURE ON)
endif()
add_custom_target(companions)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ccache)

include_directories(${PROJECT_SOURCE_DIR})
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX=1)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-O2;-Wall;-Wextra;-Werror;-Wno-missing-field-initializers>")
# GCC 12 sees overlapping copies in plain std::string concatenation (its bug 105329).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
add_link_options(-s LINKER:--dynamicbase,--nxcompat,--no-insert-timestamp,--gc-sections)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
endif()
set(CMAKE_RC_FLAGS "--codepage=65001")

# Gives the target its version resource and, for a program, its manifest.
function(_vemo_identify target description)
    get_target_property(type ${target} TYPE)
    string(COMPARE EQUAL ${type} EXECUTABLE is_program)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${target}-version.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
endfunction()

# vemo_program(name DESCRIPTION text [WINDOWED] [QT] SOURCES ... [LIBRARIES ...])
# A shipped program. It starts in wmain; a Qt program starts in main and links Qt5::Core or the like.
function(vemo_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWED;QT" DESCRIPTION "SOURCES;LIBRARIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE base ${arg_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEMO_STAGE}/bin
        WIN32_EXECUTABLE ${arg_WINDOWED} AUTOMOC ${arg_QT} Qt5_NO_LINK_QTMAIN ON)
    if(NOT arg_QT)
        # Only the Qt programs share the compiler's run-time DLLs, with Qt itself.
        target_link_options(${name} PRIVATE -static -municode)
    endif()
    _vemo_identify(${name} "${arg_DESCRIPTION}")
endfunction()

# vemo_dll(target FILE name-without-extension DESCRIPTION text SOURCES ... x.def [LIBRARIES ...])
# A shipped library. It exports what its .def file lists, undecorated.
# A target whose name ends in 64 is a companion: declare it only where pointers have 8 bytes.
function(vemo_dll target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;DESCRIPTION" "SOURCES;LIBRARIES")
    add_library(${target} SHARED ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE base ${arg_LIBRARIES})
    target_link_options(${target} PRIVATE -static LINKER:--enable-stdcall-fixup,--exclude-all-symbols)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${arg_FILE}
        RUNTIME_OUTPUT_DIRECTORY ${VEMO_STAGE}/bin)
    _vemo_identify(${target} "${arg_DESCRIPTION}")
    if(target MATCHES "64$")
        add_dependencies(companions ${target})
    endif()
endfunction()

# vemo_stage(folder-in-the-product files... [RENAME name]): ships files as they are.
function(vemo_stage folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" RENAME "")
    foreach(source IN LISTS arg_UNPARSED_ARGUMENTS)
        cmake_path(GET source FILENAME name)
        if(arg_RENAME)
            set(name ${arg_RENAME})
        endif()
        configure_file(${source} ${VEMO_STAGE}/${folder}/${name} COPYONLY)
    endforeach()
endfunction()

# vemo_add_folders(): adds every folder below the current one that has a CMakeLists.txt.
function(vemo_add_folders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# What only tests use. These functions do nothing in the delivery's build.
function(_vemo_for_tests target folder)
    target_link_libraries(${target} PRIVATE ${ARGN} base)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
    set_target_properties(${target} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${VEMO_TEST_DIR}/${folder})
    if(NOT "${ARGN}" MATCHES "Qt5::")
        target_link_options(${target} PRIVATE -static)
    endif()
endfunction()

# vemo_unit_test(name [COMPANION] SOURCES ... [LIBRARIES ...] [SERVICES ...])
# A GoogleTest program, run in a device of its own in which the given services run. A COMPANION tests what depends
# on the width: it runs on each width of Windows, and beside the delivery it is built in 64 bits too, for a 64-bit
# Windows, as the hosts of the companion libraries are.
function(vemo_unit_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "COMPANION" "" "SOURCES;LIBRARIES;SERVICES")
    if(VEMO_TESTS OR (arg_COMPANION AND VEMO_TEST_COMPANIONS_IN))
        add_executable(${name} ${arg_SOURCES})
        _vemo_for_tests(${name} . ${arg_LIBRARIES} dep::gtest)
        set_property(GLOBAL APPEND_STRING PROPERTY vemo_unit_tests "${name};${arg_COMPANION};${arg_SERVICES}\n")
    endif()
    if(arg_COMPANION AND VEMO_TEST_COMPANIONS_IN)
        add_dependencies(companions ${name})
    endif()
endfunction()

# vemo_test_program(name [COMPANION] SOURCES ... [LIBRARIES ...]): a double or a benchmark's floor. It starts in wmain.
# A COMPANION is built in 64 bits beside the delivery too, for the 64-bit hosts of the companion libraries.
function(vemo_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "COMPANION" "" "SOURCES;LIBRARIES")
    if(VEMO_TESTS OR (arg_COMPANION AND VEMO_TEST_COMPANIONS_IN))
        add_executable(${name} ${arg_SOURCES})
        _vemo_for_tests(${name} . ${arg_LIBRARIES})
        target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O2>)
        target_link_options(${name} PRIVATE -municode)
    endif()
    if(arg_COMPANION AND VEMO_TEST_COMPANIONS_IN)
        add_dependencies(companions ${name})
    endif()
endfunction()

# vemo_test_dll(name [COMPANION] SOURCES ... [LIBRARIES ...]): a double, in doubles/ where nothing finds it unasked.
# A COMPANION is built in 64 bits beside the delivery too, for the 64-bit hosts of the companion libraries.
function(vemo_test_dll name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "COMPANION" "" "SOURCES;LIBRARIES")
    if(VEMO_TESTS OR (arg_COMPANION AND VEMO_TEST_COMPANIONS_IN))
        add_library(${name} SHARED ${arg_SOURCES})
        _vemo_for_tests(${name} doubles ${arg_LIBRARIES})
        # A double stands in for a system library, which exports its stdcall functions by their plain names.
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            target_link_options(${name} PRIVATE LINKER:--kill-at)
        endif()
    endif()
    if(arg_COMPANION AND VEMO_TEST_COMPANIONS_IN)
        add_dependencies(companions ${name})
    endif()
endfunction()

function(_vemo_list_unit_tests)
    get_property(tests GLOBAL PROPERTY vemo_unit_tests)
    file(WRITE ${CMAKE_BINARY_DIR}/unit-tests.txt "${tests}")
endfunction()
cmake_language(DEFER CALL _vemo_list_unit_tests)

include(${CMAKE_CURRENT_LIST_DIR}/dependencies.cmake)
add_library(dep::zlib STATIC IMPORTED)
set_target_properties(dep::zlib PROPERTIES IMPORTED_LOCATION /usr/${VEMO_TRIPLET}/lib/libz.a)
