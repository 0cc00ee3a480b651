// The double-byte tests need a locale of that character set. Where it is
// missing they are skipped, with a word on how to make it; in CI it must be
// there.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace test {

inline bool locale_missing(const char* name) {
    const bool missing = std::setlocale(LC_ALL, name) == nullptr;
    std::setlocale(LC_ALL, "C");
    if (missing && std::getenv("CI") != nullptr) ADD_FAILURE() << "the locale " << name << " is missing";
    return missing;
}

}  // namespace test

// Skips the test when the locale name, if any, is missing.
#define SKIP_WITHOUT_LOCALE(name, charmap)                                                          \
    if ((name) != nullptr && test::locale_missing(name))                                           \
    GTEST_SKIP() << "no locale " << (name) << "; make one with: localedef -i ja_JP -f " << (charmap) \
                 << " " << (name)
