#pragma once
// The board's own league games, as its daily door plays them: one file of
// 128-byte records, each a result as it stood at one moment (the start of a
// game, its end), added after the last under the file's lock and never
// changed. A record's number is its revision: the count only grows, so the
// newest record of a player's day is the one that stands. The league's toss
// reads the records after those it has sent.
//
// Record: 0 "LVR1", 4 the day (int32, days from 1970-01-01), 8 score,
// 12 right answers, 16 seconds (uint32 each), 20 finished (0 or 1), 24 when
// made (int64, Unix time), 32 the name's length, 33 the name (at most 25
// bytes); the rest zero. Numbers little-endian.

#include <cstdint>
#include <string>
#include <vector>

#include "league/bodies.h"

namespace pc {
class DosFiles;
}

namespace league {

inline constexpr const char* kOwnResultsFile = "played.dat";
inline constexpr size_t kOwnRecordLength = 128;

/// Adds a record for the board's player; its revision is its record number.
/// Returns the DOS error.
int AddOwnResult(const pc::DosFiles& league_folder, const Result& result);

/// The records after the first `after`, at most `most`; `error` gets the DOS
/// error (none for a file not made yet). A record that is not one (a file
/// cut short by a kill) is left out.
std::vector<Result> ReadOwnResults(const pc::DosFiles& league_folder, uint64_t after, size_t most, int& error);

}  // namespace league
