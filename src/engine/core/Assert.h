#pragma once
// JW_ASSERT(condition, message): a check for programming errors, such as a dead handle dereferenced or
// a component used before it sits on an object; never for bad input or missing files, which are
// warned about and survived. On in debug builds and in the sanitizer build the test command makes:
// a failed check prints the file, the line, the condition and the message, then aborts. Elsewhere the
// condition is not evaluated. Define JW_ASSERTS to 1 or 0 to force it either way.
#ifndef JW_ASSERTS
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define JW_ASSERTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JW_ASSERTS 1
#endif
#endif
#endif
#ifndef JW_ASSERTS
#define JW_ASSERTS 0
#endif

/// Whether JW_ASSERT checks in this build (death tests skip themselves where it does not).
inline constexpr bool kAssertsOn = JW_ASSERTS != 0;

/// Prints "<file>:<line>: assertion failed: <condition> (<message>)" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* file, int line, const char* condition, const char* message);

#if JW_ASSERTS
#define JW_ASSERT(condition, message)                                                                        \
    ((condition) ? static_cast<void>(0) : AssertFailed(__FILE__, __LINE__, #condition, message))
#else
#define JW_ASSERT(condition, message) (void)(false && (condition))
#endif
