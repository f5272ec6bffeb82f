#pragma once
// Internals of the regular-expression runtime shared by its files and its tests.

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace droid::jregex::detail {

// Never returns: throws droid::IllegalArgumentException
// "java.util.regex.PatternSyntaxException: " + description + " near: " + pattern.
[[noreturn]] void syntax(const std::string& description, const std::string& pattern,
                         std::exception_ptr cause = nullptr);

// The translation of one pattern to ECMAScript: the text (one UTF-16 unit per
// element), the flags with the leading embedded ones, the capturing groups and
// the group names with their numbers.
struct Translation {
  std::wstring output;
  int flags = 0;
  int groups = 0;
  std::map<std::string, int> names;
};
Translation translate(const std::string& pattern, int flags);

// Whether the cache holds the key (the pattern text and the flags argument);
// does not touch its order.
bool isCached(const std::string& pattern, int flags);

// Runs job(arg, guard) on a private deep stack of the calling thread; guard is
// the address below which the engine must stop (see GuardedIterator). The
// job's exceptions reach the caller. Throws std::bad_alloc when the stack
// cannot be mapped.
void runDeep(void (*job)(void* arg, std::uintptr_t guard), void* arg);

// After a deep run whose lowest frame was at `lowest`: when the run went very
// deep, gives the touched pages of the calling thread's deep stack back.
void trimDeepStack(std::uintptr_t lowest);

// Before the engine is left by an exception thrown from deep inside it: on the
// deep stack under AddressSanitizer, clears the sanitizer's marks of the whole
// stack from just below the calling frame up, as the sanitizer itself does on
// a throw only when less than 64 MiB of the stack are in use. Without it the
// frames unwound would leave marks that later frames trip over.
void clearStackBeforeThrow();

// Runs job(arg, guard) at once on the calling thread's own stack, with a guard
// that leaves most of the remaining stack free; returns false without running it
// when the thread's stack is unknown or nearly used up. Cheaper than runDeep; a
// caller whose job reaches the guard runs it again with runDeep.
bool runShallow(void (*job)(void* arg, std::uintptr_t guard), void* arg);

template <class F>
void runDeep(F&& f) {
  runDeep([](void* arg,
             std::uintptr_t guard) { (*static_cast<std::remove_reference_t<F>*>(arg))(guard); },
          const_cast<void*>(static_cast<const void*>(&f)));
}
template <class F>
bool runShallow(F&& f) {
  return runShallow(
      [](void* arg, std::uintptr_t guard) {
        (*static_cast<std::remove_reference_t<F>*>(arg))(guard);
      },
      const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace droid::jregex::detail
