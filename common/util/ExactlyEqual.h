/*
    An exact floating-point comparison that says it is meant: a gain that is exactly 1, a stored
    default, a sample that is exactly silent. Both JUCE versions' warning sets (-Wfloat-equal)
    accept it; JUCE 8 has juce::exactlyEqual, JUCE 7.0.5 does not.

    Includes: the standard library only. Threads: any (real-time safe).
*/
#pragma once

#include <functional>

namespace common
{

template <typename Type>
constexpr bool exactlyEqual (Type a, Type b) noexcept
{
    return std::equal_to<Type>() (a, b);
}

} // namespace common
