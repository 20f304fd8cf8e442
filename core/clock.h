// Lap timer in hundredths of a second.
#pragma once

// Returns |now - previous call| in hundredths of a second, where now is the
// local time of day (hours, minutes, seconds, hundredths); the first call
// returns the time since midnight.
long CZAS();

// Source of the time of day in hundredths since midnight; tests replace it.
extern long (*time_of_day)();
