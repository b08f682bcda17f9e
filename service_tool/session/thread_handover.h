#pragma once

// The Qt of the distribution is not built with ThreadSanitizer: its event queue and
// QThread::wait synchronise where TSan cannot see it. Marking each hand-over between the
// window's thread and the session thread lets a ThreadSanitizer build check the session's own
// shared state. Without ThreadSanitizer both functions are empty.

#if defined(__SANITIZE_THREAD__)
#define KIV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIV_THREAD_SANITIZER 1
#endif
#endif

#ifdef KIV_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kiv {

// Everything this thread did so far happens before the takeOver of the same token.
inline void handOver([[maybe_unused]] const void* token) {
#ifdef KIV_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void* token) {
#ifdef KIV_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

} // namespace kiv
