#pragma once
// VX_ASSERT(condition, hint) states an invariant of the code itself: something no data,
// player or machine can cause, only a mistake of ours. A broken one stops a debug (and
// test) build at once with the file, the line and the hint; a release build logs it once
// per place and goes on. Bad data and a failing environment are not invariants: they get
// their own clear errors where they are met.
namespace vx::detail {
// Whether the place was already reported (release builds report each place once).
void AssertFailed(const char* condition, const char* hint, const char* file, int line);
}  // namespace vx::detail

#define VX_ASSERT(condition, hint)      \
    ((condition) ? static_cast<void>(0) \
                 : ::vx::detail::AssertFailed(#condition, hint, __FILE__, __LINE__))
