#pragma once
// The rows of the input table that one run answers, by their place in the whole table (0-based, in the
// order the table is read). A row's record id is its place plus one whatever the range, so that the runs
// of several ranges together give the rows and the record ids of one run over the whole table.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace qeltraq {

struct RowRange {
    std::uint64_t First = 0;
    // One past the last row; the end of the table by default.
    std::uint64_t End = std::numeric_limits<std::uint64_t>::max();

    bool Whole() const { return First == 0 && End == std::numeric_limits<std::uint64_t>::max(); }
    bool Holds(std::uint64_t place) const { return place >= First && place < End; }
};

// How many processes answer a run's rows. With more than one, each is an engine worker with its own copy of
// the engine library, and the job's own process reads, fills the requests and writes, in input order.
struct WorkerOptions {
    std::size_t Count = 1;
    // The front ends' default: the first rows are answered in the job's own process while the engine's
    // calls are timed, and the workers take over only for an engine slow enough to gain from them (a fast
    // engine leaves the job to the database, where more processes only cost).
    bool OnlyIfSlow = false;
    // A worker whose engine call takes longer than this is taken to hang, and ends the job as one that died.
    std::chrono::seconds Hang{300};
};

} // namespace qeltraq
