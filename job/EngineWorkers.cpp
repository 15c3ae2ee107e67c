#include "job/EngineWorkers.h"

#include "batch/EngineCall.h"
#include "qeltraq/InstallPaths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <new>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qeltraq {

namespace {

constexpr const char* ProgramName = "qeltraq-engine-worker";
// A slot holds this many bytes of work areas at most, and between these many rows: large enough that a
// block's two messages cost nothing beside its calls, small enough that memory stays flat and a cancel or a
// failure leaves little in flight.
// A small job is spread over every worker all the same: a slow engine's rows are few and dear.
constexpr std::size_t SlotBudget = 2 * 1024 * 1024;
constexpr std::size_t MinRowsPerSlot = 16;
constexpr std::size_t MaxRowsPerSlot = 256;

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Moves a descriptor out of the numbers the worker's own descriptors take, keeping it closed on exec.
int Above(int fd) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, worker::FirstOtherFd + 5);
    const int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

bool IsExecutable(const std::filesystem::path& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path);
}

} // namespace

std::string EngineWorkers::FindProgram() {
    if (const char* named = std::getenv("QELTRAQ_ENGINE_WORKER"); named != nullptr && *named != '\0') {
        return IsExecutable(named) ? std::string(named) : std::string();
    }
    std::vector<std::filesystem::path> candidates;
    if (const std::string library = QelgeoLibraryFolder(); !library.empty()) {
        candidates.push_back(std::filesystem::path(library) / ProgramName);
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self.parent_path() / QELTRAQ_ENGINEDIR_FROM_BINDIR / ProgramName);
    }
    for (const std::filesystem::path& candidate : candidates) {
        if (IsExecutable(candidate)) {
            return candidate.string();
        }
    }
    return {};
}

std::size_t EngineWorkers::UsableCores() {
    std::size_t cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        cores = static_cast<std::size_t>(CPU_COUNT(&set));
    }
    if (cores == 0) {
        cores = std::max(1u, std::thread::hardware_concurrency());
    }
    // A container's quota ("max" or "QUOTA PERIOD" in microseconds) caps the cores its processes get.
    std::ifstream quota("/sys/fs/cgroup/cpu.max");
    std::string limit;
    long long period = 0;
    if (quota >> limit >> period && limit != "max" && period > 0) {
        const long long allowed = std::atoll(limit.c_str());
        if (allowed > 0) {
            cores = std::min(cores, static_cast<std::size_t>(std::max(1LL, (allowed + period - 1) / period)));
        }
    }
    return std::max<std::size_t>(cores, 1);
}

namespace {

std::size_t SlotRows(std::size_t workers, std::size_t workArea2Size, std::size_t rows) {
    const std::size_t fit =
        std::clamp(SlotBudget / (worker::WorkArea1Bytes + workArea2Size), MinRowsPerSlot, MaxRowsPerSlot);
    const std::size_t slots = workers * worker::SlotsPerWorker;
    return std::clamp((rows + slots - 1) / slots, std::size_t{1}, fit);
}

} // namespace

EngineWorkers::EngineWorkers(const std::string& program, std::size_t count, std::size_t workArea2Size,
                             std::size_t rows, std::chrono::seconds hang)
    : layout_{SlotRows(std::max<std::size_t>(count, 1), workArea2Size, rows), workArea2Size}, hang_(hang),
      workers_(std::max<std::size_t>(count, 1)) {
    try {
        for (Worker& worker : workers_) {
            Start(worker, program);
        }
        // Each says it is ready once its engine is loaded; one that ends first cannot answer anything.
        for (Worker& worker : workers_) {
            worker::Reply ready{};
            pollfd wait{worker.Socket, POLLIN, 0};
            const int seen = poll(&wait, 1, static_cast<int>(std::min<long long>(hang_.count(), 600) * 1000));
            const ssize_t got = seen > 0 ? recv(worker.Socket, &ready, sizeof ready, MSG_WAITALL) : -1;
            if (got != static_cast<ssize_t>(sizeof ready) || ready.Slot != worker::ReadySlot) {
                const std::string how = seen == 0 ? std::string("did not start in time") : Reap(worker);
                throw WorkerStartFailure("the engine worker " + program + " " + how);
            }
            worker.LastChange = std::chrono::steady_clock::now();
        }
    } catch (...) {
        EndAll();
        throw;
    }
}

EngineWorkers::~EngineWorkers() {
    EndAll();
}

void EngineWorkers::Start(Worker& worker, const std::string& program) {
    worker.Memory = memfd_create("qeltraq-engine-worker", MFD_CLOEXEC);
    if (worker.Memory < 0 || (worker.Memory = Above(worker.Memory)) < 0) {
        throw WorkerStartFailure(Errno("memfd_create"));
    }
    if (ftruncate(worker.Memory, static_cast<off_t>(layout_.TotalBytes())) != 0) {
        throw WorkerStartFailure(Errno("ftruncate"));
    }
    void* memory = mmap(nullptr, layout_.TotalBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, worker.Memory, 0);
    if (memory == MAP_FAILED) {
        throw WorkerStartFailure(Errno("mmap"));
    }
    worker.Base = static_cast<char*>(memory);
    for (std::size_t slot = 0; slot < worker::SlotsPerWorker; ++slot) {
        new (worker.Base + layout_.SlotOffset(slot)) worker::SlotHeader{};
        // A function whose Work Area 2 the engine is not given reads it blank, as its own buffer would be.
        char* areas = worker.Base + layout_.WorkArea1Offset(slot, 0);
        std::fill(areas, areas + layout_.Rows * layout_.RowBytes(), ' ');
    }

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw WorkerStartFailure(Errno("socketpair"));
    }
    worker.Socket = Above(ends[0]);
    const int theirs = Above(ends[1]);
    if (worker.Socket < 0 || theirs < 0) {
        if (theirs >= 0) {
            close(theirs);
        }
        throw WorkerStartFailure(Errno("socketpair"));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, worker.Memory, worker::MemoryFd);
    posix_spawn_file_actions_adddup2(&actions, theirs, worker::SocketFd);
    // Its output would mix with the job's (a summary on standard output); its errors stay visible.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, worker::FirstOtherFd);
    const std::string rows = std::to_string(layout_.Rows);
    const std::string area2 = std::to_string(layout_.WorkArea2Size);
    const std::string parent = std::to_string(getpid());
    const char* argv[] = {program.c_str(), rows.c_str(), area2.c_str(), parent.c_str(), nullptr};
    const int spawned =
        posix_spawn(&worker.Pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    if (spawned != 0) {
        worker.Pid = -1;
        throw WorkerStartFailure("the engine worker " + program + " cannot start: " + std::strerror(spawned));
    }
}

worker::SlotHeader& EngineWorkers::Header(std::size_t slot) const {
    const Worker& worker = WorkerOf(slot);
    return *std::launder(
        reinterpret_cast<worker::SlotHeader*>(worker.Base + layout_.SlotOffset(LocalSlot(slot))));
}

char* EngineWorkers::WorkArea1(std::size_t slot, std::size_t row) {
    return WorkerOf(slot).Base + layout_.WorkArea1Offset(LocalSlot(slot), row);
}

char* EngineWorkers::WorkArea2(std::size_t slot, std::size_t row) {
    return layout_.WorkArea2Size == 0 ? nullptr
                                      : WorkerOf(slot).Base + layout_.WorkArea2Offset(LocalSlot(slot), row);
}

void EngineWorkers::Send(std::size_t slot, std::size_t rows, bool passWorkArea2) {
    Worker& worker = WorkerOf(slot);
    Header(slot).Answering.store(worker::NotBegun, std::memory_order_relaxed);
    // A worker idle before this block has not been hanging.
    worker.LastChange = std::chrono::steady_clock::now();
    const worker::Command command{static_cast<std::uint32_t>(LocalSlot(slot)),
                                  static_cast<std::uint32_t>(rows), passWorkArea2 ? 1u : 0u};
    // The socket holds far more than the two commands a worker may have waiting, so this never blocks; a
    // worker that died fails the send, and its slot's Wait says so.
    (void)send(worker.Socket, &command, sizeof command, MSG_NOSIGNAL);
}

EngineWorkers::State EngineWorkers::Wait(std::size_t slot, std::chrono::milliseconds wait) {
    Worker& worker = WorkerOf(slot);
    pollfd ready{worker.Socket, POLLIN, 0};
    const int seen = poll(&ready, 1, static_cast<int>(wait.count()));
    if (seen > 0) {
        worker::Reply reply{};
        const ssize_t got = recv(worker.Socket, &reply, sizeof reply, MSG_WAITALL);
        if (got == static_cast<ssize_t>(sizeof reply) && reply.Slot == LocalSlot(slot)) {
            return State::Answered;
        }
        failure_ = Reap(worker);
        return State::Failed;
    }
    const std::uint64_t calls = Header(slot).Calls.load(std::memory_order_acquire);
    const auto now = std::chrono::steady_clock::now();
    // The counter lives in the slot's header; the other slot's is as current, whichever the worker is in.
    const std::uint64_t other =
        Header((slot + workers_.size()) % Slots()).Calls.load(std::memory_order_acquire);
    const std::uint64_t latest = std::max(calls, other);
    if (latest != worker.LastCalls) {
        worker.LastCalls = latest;
        worker.LastChange = now;
    } else if (now - worker.LastChange > hang_) {
        kill(worker.Pid, SIGKILL);
        Reap(worker);
        hung_ = true;
        failure_ = "did not answer within " + std::to_string(hang_.count()) + " seconds and was stopped";
        return State::Failed;
    }
    return State::Waiting;
}

std::size_t EngineWorkers::FailedRow(std::size_t slot) const {
    const std::uint32_t row = Header(slot).Answering.load(std::memory_order_relaxed);
    return row == worker::NotBegun ? 0 : row;
}

std::string EngineWorkers::Reap(Worker& worker) {
    if (worker.Pid <= 0) {
        return "ended";
    }
    int status = 0;
    pid_t done = -1;
    // The socket ends as the process does; waiting a moment for the exit status is enough.
    for (int tries = 0; tries < 200; ++tries) {
        done = waitpid(worker.Pid, &status, WNOHANG);
        if (done != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(worker.Pid, SIGKILL);
        done = waitpid(worker.Pid, &status, 0);
    }
    worker.Pid = -1;
    if (done < 0) {
        return "ended";
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        return "ended on signal " + std::to_string(signal) +
               (name != nullptr ? " (" + std::string(name) + ")" : "");
    }
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

void EngineWorkers::EndAll() {
    for (Worker& worker : workers_) {
        if (worker.Pid > 0) {
            kill(worker.Pid, SIGKILL);
        }
    }
    for (Worker& worker : workers_) {
        if (worker.Pid > 0) {
            int status = 0;
            while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
            }
            worker.Pid = -1;
        }
        if (worker.Socket >= 0) {
            close(worker.Socket);
            worker.Socket = -1;
        }
        if (worker.Base != nullptr) {
            munmap(worker.Base, layout_.TotalBytes());
            worker.Base = nullptr;
        }
        if (worker.Memory >= 0) {
            close(worker.Memory);
            worker.Memory = -1;
        }
    }
}

} // namespace qeltraq
