#pragma once

// The Qt of the distribution is not built with ThreadSanitizer: its event queue and
// QThread::wait synchronise where TSan cannot see it. Marking each hand-over between the UI
// thread and the link thread lets a ThreadSanitizer build check the link's own shared state.
// Without ThreadSanitizer both functions are empty.

#if defined(__SANITIZE_THREAD__)
#define TALSO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALSO_THREAD_SANITIZER 1
#endif
#endif

#ifdef TALSO_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace talso::link {

// Everything this thread did so far happens before the takeOver() of the same token.
inline void handOver([[maybe_unused]] const void* token) {
#ifdef TALSO_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void* token) {
#ifdef TALSO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

} // namespace talso::link
