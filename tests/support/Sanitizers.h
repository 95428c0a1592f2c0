// Which sanitizers the test is built with, the same way for gcc (which
// defines __SANITIZE_ADDRESS__) and clang (which answers __has_feature).
#ifndef GLIMMORA_TESTS_SUPPORT_SANITIZERS_H
#define GLIMMORA_TESTS_SUPPORT_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define GLIMMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMORA_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define GLIMMORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GLIMMORA_TSAN 1
#endif
#endif

#endif
