#pragma once
// TAGLOOM_UNDER_ASAN is defined when the tests run under AddressSanitizer, whose runtime needs
// more address space than a test's memory limit leaves.

#if defined(__SANITIZE_ADDRESS__)
#define TAGLOOM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAGLOOM_UNDER_ASAN 1
#endif
#endif
