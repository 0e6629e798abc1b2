// Sanitizer builds: the desktop's message-bus library, which SDL uses, keeps process-lifetime buffers
// that only its own debug shutdown frees (and SDL rightly never calls it). Those are not our leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEARTH_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEARTH_LSAN 1
#endif

#ifdef HEARTH_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
