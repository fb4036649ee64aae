/*
 * Reports a failed check on stderr, flushing first because abort need not flush streams.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

void AssertFailed(const char* file, int line, const char* condition, const char* message)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}
