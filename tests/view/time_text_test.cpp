/*
 * Checks the two directions between milliseconds and clock text: timeText() writes one full form,
 * while typedTime() also accepts shorter ones and returns no value for text it refuses. The tables
 * fix the accepted forms and the refusals, and the last test sends values through both functions
 * in turn.
 */
#include "view/time_text.h"

#include <gtest/gtest.h>

namespace tessarune {
namespace {

// Hours are neither padded nor limited. The largest position splits into 54 hours (194,400,000), 6
// minutes (360,000) and 23,097 milliseconds.
TEST(TimeText, ShowsHoursMinutesSecondsAndMilliseconds) {
    struct Case {
        const char* name;
        std::int64_t milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {"nothing", 0, "0:00:00.000"},
        {"a millisecond", 1, "0:00:00.001"},
        {"the last of a minute", 59'999, "0:00:59.999"},
        {"an hour", 3'600'000, "1:00:00.000"},
        // 2^31 − 1 bytes of 11025 Hz 8-bit mono, the longest a document can be.
        {"the largest position", 194'783'097, "54:06:23.097"},
        {"hours need more digits", 360'000'000'000, "100000:00:00.000"},
        {"before the start", -1'500, "-0:00:01.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timeText(c.milliseconds), c.text);
    }
}

// The first field may pass sixty, as in 75:00, but a field after a colon needs two digits below
// sixty. A fraction is read by place, so 2:03.5 ends in 500 milliseconds, not 5.
TEST(TimeText, ReadsTheFullAndTheShorterForms) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::int64_t> milliseconds;
    };
    const Case cases[] = {
        {"h:mm:ss.mmm", "1:02:03.004", 3'723'004},
        {"m:ss.mmm", "2:03.5", 123'500},
        {"ss.mmm", "3.25", 3'250},
        {"whole seconds", "90", 90'000},
        {"minutes past sixty", "75:00", 4'500'000},
        {"the largest position", "54:06:23.097", 194'783'097},
        {"blanks around it", "  0:01.000 ", 1'000},
        {"a point without a fraction is not a time", "3.", std::nullopt},
        {"four digits of fraction", "3.2500", std::nullopt},
        {"sixty seconds after a colon", "1:60", std::nullopt},
        {"one digit after a colon", "1:5", std::nullopt},
        {"three fields of colons", "1:00:00:00", std::nullopt},
        {"an empty field", "1::00", std::nullopt},
        {"letters after it", "1:00 min", std::nullopt},
        {"a sign", "-1", std::nullopt},
        {"nothing", "", std::nullopt},
        {"too many digits", "1234567890123", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedTime(c.text), c.milliseconds);
    }
}

// No negative value belongs here: timeText() writes a minus sign, which typedTime() refuses.
TEST(TimeText, WhatIsShownReadsBackTheSame) {
    for (const std::int64_t milliseconds : {0LL, 999LL, 61'001LL, 3'599'999LL, 194'783'097LL}) {
        EXPECT_EQ(typedTime(timeText(milliseconds)), milliseconds);
    }
}

}  // namespace
}  // namespace tessarune
