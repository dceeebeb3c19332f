# Run after a test program is linked (cmake -P): lists its GoogleTest cases and writes one CTest
# entry per suite, a large suite cut into shards of at most GROUP_SIZE cases, so that a sanitizer
# run starts one process per group instead of one per case (each start with Qt and the sanitizers
# costs about a second). Input variables:
#   TEST_EXECUTABLE  the test program
#   TEST_PREFIX      put before every entry's name (the program's name)
#   GROUP_SIZE       the most cases in one entry
#   PROPS_FILE       a script that sets ZQ_GROUP_PROPS, the properties every entry gets
#   CTEST_FILE       the file written
# Each entry's COST is its number of cases, so that on a first run (no timings kept yet) the
# largest groups start first and the short ones fill the end. A group passes when every case in
# it passes or is skipped; its output names the skipped ones.

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}):\n${listing}\n${err}")
endif()
include("${PROPS_FILE}")

set(out "")
set(suite "")
set(cases "")

# A case is written in a filter with its suite; gtest filters know '*' and '?' only as wildcards.
function(zq_flush_suite)
    list(LENGTH cases n)
    if(n EQUAL 0)
        return()
    endif()
    set(shards 1)
    if(n GREATER GROUP_SIZE)
        math(EXPR shards "(${n} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    endif()
    math(EXPR per "(${n} + ${shards} - 1) / ${shards}")
    set(i 0)
    set(shard 1)
    while(i LESS n)
        set(filter "")
        set(count 0)
        while(i LESS n AND count LESS per)
            list(GET cases ${i} c)
            if(filter)
                string(APPEND filter ":")
            endif()
            string(APPEND filter "${suite}.${c}")
            math(EXPR i "${i} + 1")
            math(EXPR count "${count} + 1")
        endwhile()
        if(shards EQUAL 1)
            set(filter "${suite}.*")
            set(name "${TEST_PREFIX}:${suite}")
        else()
            set(name "${TEST_PREFIX}:${suite}#${shard}")
        endif()
        string(APPEND out "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
        string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
            " COST ${count}")
        foreach(p IN LISTS ZQ_GROUP_PROPS)
            string(APPEND out " [==[${p}]==]")
        endforeach()
        string(APPEND out ")\n")
        math(EXPR shard "${shard} + 1")
    endwhile()
    set(out "${out}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # Parameterised cases carry a comment ("  # GetParam() = ...").
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
        zq_flush_suite()
        set(suite "${CMAKE_MATCH_1}")
        set(cases "")
    elseif(line MATCHES "^  +([^ ]+)$")
        list(APPEND cases "${CMAKE_MATCH_1}")
    endif()
endforeach()
zq_flush_suite()

file(WRITE "${CTEST_FILE}" "${out}")
