# Shared helpers of the build: one static library per source folder, one test
# executable per area, all reusing one precompiled header of the Qt headers used.

set(ZQ_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport Qt6::Xml)
# The engine's libraries link no widget module (QtPrintSupport and QtCharts bring QtWidgets).
set(ZQ_ENGINE_QT_LIBS Qt6::Core Qt6::Gui Qt6::Network Qt6::Xml)

# The precompiled header is built once by this small target and reused by all others.
add_library(zq_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(zq_pch PUBLIC ${ZQ_QT_LIBS})
target_precompile_headers(zq_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
set_target_properties(zq_pch PROPERTIES AUTOMOC OFF)

# The engine's own, built without the widget modules' definitions and include paths.
add_library(zq_pch_engine STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(zq_pch_engine PUBLIC ${ZQ_ENGINE_QT_LIBS})
target_precompile_headers(zq_pch_engine PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
set_target_properties(zq_pch_engine PROPERTIES AUTOMOC OFF)

# Whether the target links a widget module, directly or through the libraries it links (call after
# its target_link_libraries).
function(zq_links_widgets target out)
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(more ${target} INTERFACE_LINK_LIBRARIES)
    set(found OFF)
    foreach(lib IN LISTS libs more)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "^Qt6::(Widgets|PrintSupport|Charts|OpenGLWidgets)$")
            set(found ON)
        elseif(lib MATCHES "^zq_" AND TARGET ${lib})
            zq_links_widgets(${lib} found)
        endif()
        if(found)
            break()
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target reuses the precompiled header built with the Qt modules it links: the definitions of
# the widget modules must match.
function(zq_use_pch target)
    zq_links_widgets(${target} widgets)
    if(widgets)
        target_precompile_headers(${target} REUSE_FROM zq_pch)
    else()
        target_precompile_headers(${target} REUSE_FROM zq_pch_engine)
    endif()
endfunction()

# zq_library(<name> <folder> [ENGINE] [FOLDERS more folders...] [DEPS libs...])
# Sources are every .cpp/.h below the folders; adding a file needs no edit here. An ENGINE library
# links no widget module, and cmake/no-widgets on its include path makes any header of one,
# however spelled, fail to compile in its files.
function(zq_library name folder)
    cmake_parse_arguments(ARG "ENGINE" "" "DEPS;FOLDERS" ${ARGN})
    set(srcs)
    foreach(f IN ITEMS ${folder} ${ARG_FOLDERS})
        file(GLOB_RECURSE more CONFIGURE_DEPENDS ${f}/*.cpp ${f}/*.h)
        list(APPEND srcs ${more})
    endforeach()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARG_ENGINE)
        target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no-widgets)
        target_link_libraries(${name} PUBLIC ${ZQ_ENGINE_QT_LIBS} ${ARG_DEPS})
    else()
        target_link_libraries(${name} PUBLIC ${ZQ_QT_LIBS} ${ARG_DEPS})
    endif()
    zq_use_pch(${name})
endfunction()

# The include paths of the zip library (and of the Qt module its headers use) on one source file.
function(zq_quazip_source file)
    set_source_files_properties(${file} PROPERTIES INCLUDE_DIRECTORIES
        "$<TARGET_PROPERTY:QuaZip::QuaZip,INTERFACE_INCLUDE_DIRECTORIES>;$<TARGET_PROPERTY:Qt6::Core5Compat,INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()

# zq_test(<name> <folder> [ENGINE|FRAMEWORK] [DEPS libs...]) – one GoogleTest executable per area.
# An ENGINE program runs without a display and without widgets (tests/main/EngineMain.cpp) over the
# engine's test support (tests/support); a FRAMEWORK one the same, without registering the document
# kinds of the layers above; the others on the offscreen platform with a QApplication, over the
# window support as well (tests/support/windows).
function(zq_test name folder)
    cmake_parse_arguments(ARG "ENGINE;FRAMEWORK" "" "DEPS;PROPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    add_executable(${name} ${srcs})
    if(ARG_FRAMEWORK)
        set(main zq_testmain_framework)
        set(support zq_testsupport)
    elseif(ARG_ENGINE)
        set(main zq_testmain_engine)
        set(support zq_testsupport)
    else()
        set(main zq_testmain_widgets)
        set(support zq_testsupport_windows)
    endif()
    target_link_libraries(${name} PRIVATE ${main} ${ARG_DEPS} ${support} GTest::gtest GTest::gmock)
    # An engine program records only the libraries it uses, as the compiler's default link does
    # without the sanitizers, so that the check of its widget libraries (engine_links) reads the
    # same in every build.
    # A widget include in one of its tests fails to compile, as in the engine's libraries.
    if(ARG_ENGINE OR ARG_FRAMEWORK)
        target_link_options(${name} PRIVATE -Wl,--as-needed)
        target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/no-widgets)
    endif()
    zq_use_pch(${name})
    if(ZQ_TEST_GROUPS)
        zq_test_groups(${name} ${ARG_PROPS})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            PROPERTIES ${ARG_PROPS})
    endif()
endfunction()

# One CTest entry per case (ctest -R picks single cases) or, with ZQ_TEST_GROUPS, one per suite
# cut into shards of at most ZQ_TEST_GROUP_SIZE cases (named "<program>:<suite>" or
# "<program>:<suite>#<shard>"): a sanitizer run then starts about a fifth as many processes. The
# cases are listed after each link (cmake/TestGroups.cmake).
option(ZQ_TEST_GROUPS "Run the tests as one CTest entry per suite instead of one per case" OFF)
set(ZQ_TEST_GROUP_SIZE 8 CACHE STRING "The most cases in one CTest entry when ZQ_TEST_GROUPS is on")

function(zq_test_groups name)
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    set(props "set(ZQ_GROUP_PROPS")
    foreach(p IN LISTS ARGN)
        string(APPEND props " [==[${p}]==]")
    endforeach()
    file(WRITE "${base}_groups_props.cmake" "${props})\n")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_PREFIX=${name}
            -D GROUP_SIZE=${ZQ_TEST_GROUP_SIZE} -D WORKING_DIRECTORY=$<TARGET_FILE_DIR:${name}>
            -D PROPS_FILE=${base}_groups_props.cmake -D CTEST_FILE=${base}_groups.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake
        BYPRODUCTS ${base}_groups.cmake
        VERBATIM)
    file(WRITE "${base}_groups_include.cmake"
        "if(EXISTS [==[${base}_groups.cmake]==])\n"
        "  include([==[${base}_groups.cmake]==])\n"
        "else()\n"
        "  add_test([==[${name}_NOT_BUILT]==] ${name}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_groups_include.cmake")
endfunction()
