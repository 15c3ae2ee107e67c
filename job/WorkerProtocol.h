#pragma once
// What the job and its engine worker processes share: the layout of a worker's shared memory and the
// messages on its two pipes. Header-only, so that the worker program needs nothing else of the job.
//
// A worker's memory holds `SlotsPerWorker` slots. A slot is a header and `rows` pairs of work areas (Work
// Area 1, then Work Area 2 of the job's function). The job fills a slot's requests and sends a Command naming
// the slot on the worker's socket; the worker answers the slot's rows in order, in place, and sends back a
// Reply naming it (a socket, not pipes, so that a write to a worker that died fails instead of raising
// SIGPIPE in the job). Before each
// call the worker notes in the slot's header which row it answers, so that the job can name the row of a
// worker that died or hangs.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qeltraq::worker {

inline constexpr std::size_t SlotsPerWorker = 2;
inline constexpr std::size_t WorkArea1Bytes = 1200;

// The descriptors a worker is started with.
inline constexpr int MemoryFd = 3;
inline constexpr int SocketFd = 4;
// Descriptors from here on are closed in the worker.
inline constexpr int FirstOtherFd = 5;

struct alignas(64) SlotHeader {
    // The row of the slot being answered now; NotBegun until the worker takes the slot.
    std::atomic<std::uint32_t> Answering;
    // Calls made by the worker since it started, counted before each call: a count that stands still tells
    // a hanging engine.
    std::atomic<std::uint64_t> Calls;
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free,
              "shared between processes");

struct Command {
    std::uint32_t Slot;
    std::uint32_t Rows;
    std::uint32_t PassWorkArea2; // 0: the engine gets a null Work Area 2
};

inline constexpr std::uint32_t NotBegun = 0xFFFFFFFFu;

// The first reply of a worker, before any command: its engine is loaded and it is ready.
inline constexpr std::uint32_t ReadySlot = 0xFFFFFFFFu;

struct Reply {
    std::uint32_t Slot;
    std::uint32_t Rows;
};

// Where the parts of a worker's memory lie.
struct Layout {
    std::size_t Rows;          // rows per slot
    std::size_t WorkArea2Size; // 0 for a function without Work Area 2

    std::size_t RowBytes() const { return WorkArea1Bytes + WorkArea2Size; }
    std::size_t SlotBytes() const { return sizeof(SlotHeader) + ((Rows * RowBytes() + 63) / 64) * 64; }
    std::size_t TotalBytes() const { return SlotsPerWorker * SlotBytes(); }
    std::size_t SlotOffset(std::size_t slot) const { return slot * SlotBytes(); }
    std::size_t WorkArea1Offset(std::size_t slot, std::size_t row) const {
        return SlotOffset(slot) + sizeof(SlotHeader) + row * RowBytes();
    }
    std::size_t WorkArea2Offset(std::size_t slot, std::size_t row) const {
        return WorkArea1Offset(slot, row) + WorkArea1Bytes;
    }
};

} // namespace qeltraq::worker
