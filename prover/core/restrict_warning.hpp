// A known false positive of GCC 12, switched off around the functions that meet it.
//
// Concatenating a string literal with a temporary std::string ("_" + std::to_string(n)) inlines
// basic_string::insert down to a memcpy whose size GCC 12's -Wrestrict analysis cannot bound, so
// it warns that the copy "may overlap up to 9223372036854775811 bytes".  Nothing overlaps: the
// literal and the temporary's buffer are distinct objects.  Other compilers do not warn (and
// clang does not know the warning), so the markers do nothing there.  Put the first marker before
// the function that warns and the second after it, never around more.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define KORVATH_RESTRICT_FALSE_POSITIVE_END _Pragma("GCC diagnostic pop")
#else
#define KORVATH_RESTRICT_FALSE_POSITIVE_BEGIN
#define KORVATH_RESTRICT_FALSE_POSITIVE_END
#endif
