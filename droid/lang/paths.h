#pragma once
// The bridge between the program's path and error texts and the POSIX calls.
//
// Paths in the program's own texts may use "\" as well as "/" between their
// parts; every path handed to the system goes through longPath first, which
// writes "/" only. Failed system calls are reported as the call's name, ": "
// and lastErrorText of errno, which ends in the error number in parentheses.

#include <string>

namespace droid::core {

// The form of `path` that the system's file calls take: every "\" becomes "/".
// Nothing else changes; a relative path stays relative and "." and ".." stay.
std::string longPath(const std::string& path);

// The system's description of the errno value `code`, followed by " (" code ")".
// Trailing line breaks, blanks and full stops of the description are removed;
// a code without a description gives " (" code ")" alone.
std::string lastErrorText(int code);

}  // namespace droid::core
