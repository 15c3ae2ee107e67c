// qeltraq-engine-worker: one process of a job's engine workers. It loads the geocoding engine (a closed
// library that promises nothing about threads, so each worker has its own copy) and answers the slots the
// job sends it, in place in their shared memory, until the job closes its command pipe.
//
//   qeltraq-engine-worker ROWS WORKAREA2SIZE PARENTPID     (descriptors 3 and 4 set up by the job)

#include "job/WorkerProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

extern "C" void Qelgeo(char* wa1, char* wa2);

namespace {

using namespace qeltraq::worker;

bool ReadAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool ParseSize(const char* text, std::size_t& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') {
        return false;
    }
    value = static_cast<std::size_t>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t rows = 0;
    std::size_t workArea2Size = 0;
    std::size_t parent = 0;
    if (argc != 4 || !ParseSize(argv[1], rows) || !ParseSize(argv[2], workArea2Size) ||
        !ParseSize(argv[3], parent) || rows == 0) {
        std::fprintf(stderr, "qeltraq-engine-worker: started by a job only\n");
        return 2;
    }
    // A worker never outlives its job: killed with it, and gone if the job ended before this line.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (static_cast<std::size_t>(getppid()) != parent) {
        return 1;
    }
    // Interrupts are the job's to handle; the job ends its workers itself.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    const Layout layout{rows, workArea2Size};
    void* memory = mmap(nullptr, layout.TotalBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, MemoryFd, 0);
    if (memory == MAP_FAILED) {
        std::perror("qeltraq-engine-worker: mmap");
        return 1;
    }
    char* base = static_cast<char*>(memory);
    const Reply ready{ReadySlot, 0};
    if (!WriteAll(SocketFd, &ready, sizeof ready)) {
        return 1;
    }
    std::uint64_t calls = 0;
    Command command{};
    while (ReadAll(SocketFd, &command, sizeof command)) {
        if (command.Slot >= SlotsPerWorker || command.Rows > rows) {
            return 2;
        }
        auto* header = std::launder(reinterpret_cast<SlotHeader*>(base + layout.SlotOffset(command.Slot)));
        for (std::uint32_t row = 0; row < command.Rows; ++row) {
            header->Answering.store(row, std::memory_order_relaxed);
            header->Calls.store(++calls, std::memory_order_release);
            char* wa2 = workArea2Size > 0 && command.PassWorkArea2 != 0
                            ? base + layout.WorkArea2Offset(command.Slot, row)
                            : nullptr;
            Qelgeo(base + layout.WorkArea1Offset(command.Slot, row), wa2);
        }
        const Reply reply{command.Slot, command.Rows};
        if (!WriteAll(SocketFd, &reply, sizeof reply)) {
            return 1;
        }
    }
    return 0;
}
