/*
 * Reports a broken invariant: debug builds print it and abort, while NDEBUG builds log it once per
 * place and return.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace vx::detail {

void AssertFailed(const char* condition, const char* hint, const char* file, int line) {
    const std::string text = std::string(file) + ":" + std::to_string(line) + ": " + hint +
                             " (broken: " + condition + ")";
#ifndef NDEBUG
    std::fprintf(stderr, "vexol: invariant broken at %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
#else
    static std::mutex lock;
    // Places are compared by the address of the file text, not by its characters; the lock guards
    // the set across threads.
    static std::set<std::pair<const char*, int> > seen;
    std::lock_guard<std::mutex> hold(lock);
    if (seen.insert({file, line}).second) Log::Error("invariant broken at " + text);
#endif
}

}  // namespace vx::detail
