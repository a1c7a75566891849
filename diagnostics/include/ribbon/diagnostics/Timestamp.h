// The timestamp that opens every diagnostic line: the local wall-clock time, read afresh on
// each call, as "YYYY/MM/DD hh:mm:ss" (19 characters, 24-hour clock, leading zeros). Empty
// when the clock cannot be read or the time cannot be converted to local calendar time. The
// text is built at most once per second on each thread and reused within that second (a
// change of the time zone shows from the next second).
#pragma once

#include <cpl_string.h>

namespace ribbon::diagnostics {

CPLString currentTimestamp();

// The same text as currentTimestamp(), read from the clock likewise, without a copy: this
// thread's own, valid until the thread's next call of either function.
const char* currentTimestampText();

}  // namespace ribbon::diagnostics
