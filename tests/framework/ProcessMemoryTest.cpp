#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "framework/comm/ProcessMemory.h"
#include "framework/comm/Sanitizer.h"

using namespace zq;

// What a long list frees when it is closed (a few large buffers, an engine's result in small
// blocks) is still the program's afterwards, for the next read, instead of going back to the
// system and being faulted in again page by page.
TEST(ProcessMemoryTest, WhatAListFreesStaysForTheNextRead)
{
#if !defined(__GLIBC__) || defined(ZQ_UNDER_ASAN)
    GTEST_SKIP() << "the C library's allocator is not the one in use";
#else
    KeepFreedMemoryForReuse();
    const size_t before = mallinfo2().fordblks;
    std::vector<void *> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(std::malloc(size_t(4) << 20));
    for (int i = 0; i < 8192; ++i)
        blocks.push_back(std::malloc(2048));
    for (void *p : blocks) {
        ASSERT_NE(p, nullptr);
        static_cast<char *>(p)[0] = 1;
    }
    for (void *p : blocks)
        std::free(p);
    EXPECT_GE(mallinfo2().fordblks, before + (size_t(24) << 20) + (size_t(15) << 20));
#endif
}
