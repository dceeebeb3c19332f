#pragma once

// ZQ_UNDER_ASAN is defined when the build runs under the address sanitizer, whose allocator keeps
// no malloc statistics and whose shadow memory maps far more address space than the program uses.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_UNDER_ASAN 1
#endif
#endif
