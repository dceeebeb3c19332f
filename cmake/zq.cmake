# Shared helpers of the build: one static library per source folder, one test
# executable per area, all reusing one precompiled header of the Qt headers used.

set(ZQ_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::PrintSupport Qt6::Xml)

# The precompiled header is built once by this small target and reused by all others.
add_library(zq_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(zq_pch PUBLIC ${ZQ_QT_LIBS})
target_precompile_headers(zq_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
set_target_properties(zq_pch PROPERTIES AUTOMOC OFF)

function(zq_use_pch target)
    target_precompile_headers(${target} REUSE_FROM zq_pch)
endfunction()

# zq_library(<name> <folder> [FOLDERS more folders...] [DEPS libs...])
# Sources are every .cpp/.h below the folders; adding a file needs no edit here.
function(zq_library name folder)
    cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS" ${ARGN})
    set(srcs)
    foreach(f IN ITEMS ${folder} ${ARG_FOLDERS})
        file(GLOB_RECURSE more CONFIGURE_DEPENDS ${f}/*.cpp ${f}/*.h)
        list(APPEND srcs ${more})
    endforeach()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ZQ_QT_LIBS} ${ARG_DEPS})
    zq_use_pch(${name})
endfunction()

# The include paths of the zip library (and of the Qt module its headers use) on one source file.
function(zq_quazip_source file)
    set_source_files_properties(${file} PROPERTIES INCLUDE_DIRECTORIES
        "$<TARGET_PROPERTY:QuaZip::QuaZip,INTERFACE_INCLUDE_DIRECTORIES>;$<TARGET_PROPERTY:Qt6::Core5Compat,INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()

# zq_test(<name> <folder> [ENGINE] [DEPS libs...]) – one GoogleTest executable per area. An
# ENGINE program runs without a display and without widgets (tests/main/EngineMain.cpp); the
# others on the offscreen platform with a QApplication.
function(zq_test name folder)
    cmake_parse_arguments(ARG "ENGINE" "" "DEPS;PROPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    add_executable(${name} ${srcs})
    if(ARG_ENGINE)
        set(main zq_testmain_engine)
    else()
        set(main zq_testmain_widgets)
    endif()
    target_link_libraries(${name} PRIVATE ${main} ${ARG_DEPS} zq_testsupport GTest::gtest GTest::gmock)
    zq_use_pch(${name})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${ARG_PROPS})
endfunction()
