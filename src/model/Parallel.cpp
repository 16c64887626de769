/*
 * Works out how many CPUs the process may use and runs numbered tasks on one oneTBB arena of that
 * size. The count is detected once, from the affinity mask and the control group quota, and later
 * changes to either go unnoticed. ThreadLimit acts in two places: g_limit lowers the thread count
 * that loops plan with, and TBB's global_control caps the threads that really run.
 */
#include "model/Parallel.h"

#include <sched.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

namespace Kelmora {
namespace {

constexpr unsigned MaxThreads = 64;
std::atomic<unsigned> g_limit{0};

unsigned AffinityCount() {
    // cpu_set_t has a fixed size, so the call fails when the kernel's mask is larger; 0 then sends
    // DetectCpus to TBB's own count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

// CPUs a quota of `quota` per `period` microseconds allows, rounded up; 0 for none.
unsigned QuotaCpus(double quota, double period) {
    // A v1 quota of -1 means no limit and ends here as 0. A quota of 150000 per 100000 gives 1.5,
    // so 2 CPUs.
    if (!(quota > 0) || !(period > 0)) return 0;
    return static_cast<unsigned>(std::max(1.0, std::ceil(quota / period)));
}

// The tightest quota on the path of this process's control group and its
// parents, in the unified (v2) or the cpu (v1) hierarchy; 0 for none.
unsigned CgroupQuotaCpus() {
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    unsigned best = 0;
    auto take = [&](unsigned n) {
        if (n > 0 && (best == 0 || n < best)) best = n;
    };
    while (std::getline(self, line)) {
        // "id:controllers:path"
        size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        // The v2 entry reads "0::/path", with no controllers listed. For v1 the name must match
        // exactly: "cpu,cpuacct" counts, "cpuset" does not.
        bool v2 = controllers.empty();
        bool v1 = false;
        std::stringstream list(controllers);
        for (std::string c; std::getline(list, c, ',');) v1 = v1 || c == "cpu";
        if (!v1 && !v2) continue;
        // Climbs from "/a/b" to "/a" to "/", since a parent's quota also binds its children. A
        // file that is missing or unreadable fails the extraction and adds no limit.
        for (;;) {
            if (v2) {
                std::ifstream max("/sys/fs/cgroup" + path + "/cpu.max");
                std::string quota;
                double period = 0;
                if (max >> quota >> period && quota != "max") take(QuotaCpus(std::atof(quota.c_str()), period));
            } else {
                std::ifstream quota("/sys/fs/cgroup/cpu" + path + "/cpu.cfs_quota_us");
                std::ifstream period("/sys/fs/cgroup/cpu" + path + "/cpu.cfs_period_us");
                double q = 0, p = 0;
                if (quota >> q && period >> p) take(QuotaCpus(q, p));
            }
            if (path.empty() || path == "/") break;
            size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return best;
}

unsigned DetectCpus() {
    unsigned n = AffinityCount();
    if (n == 0) n = static_cast<unsigned>(std::max(1, oneapi::tbb::info::default_concurrency()));
    unsigned quota = CgroupQuotaCpus();
    if (quota > 0) n = std::min(n, quota);
    return std::clamp(n, 1u, MaxThreads);
}

// The pool: started on first use and kept for the life of the program.
oneapi::tbb::task_arena& Pool() {
    // Sized by the CPU count rather than DefaultThreadCount(), so a ThreadLimit alive at first use
    // does not shrink the pool for good.
    static oneapi::tbb::task_arena arena(static_cast<int>(AvailableCpuCount()));
    return arena;
}

}  // namespace

unsigned AvailableCpuCount() {
    static const unsigned n = DetectCpus();
    return n;
}

unsigned DefaultThreadCount() {
    unsigned n = AvailableCpuCount();
    // Relaxed order is enough because the limit guards no other data.
    unsigned limit = g_limit.load(std::memory_order_relaxed);
    return limit == 0 ? n : std::min(n, limit);
}

// exchange() keeps the outer limit for the destructor to put back, so nested limits must end in
// reverse order of creation.
ThreadLimit::ThreadLimit(unsigned threads)
    : previous_(g_limit.exchange(threads)),
      control_(threads == 0 ? nullptr
                            : new oneapi::tbb::global_control(oneapi::tbb::global_control::max_allowed_parallelism,
                                                              threads)) {}

ThreadLimit::~ThreadLimit() {
    // The header holds the control as void* to stay free of TBB; the cast back is needed for its
    // destructor to run and lift the cap.
    delete static_cast<oneapi::tbb::global_control*>(control_);
    g_limit.store(previous_);
}

namespace Detail {

// Tasks should not throw: an escaping exception would cancel tasks not yet started, which is why
// the templates in the header catch and store errors per chunk. Grain 1 with simple_partitioner
// splits down to single tasks, so no two are bundled while a thread is idle.
void RunTasks(size_t tasks, void (*task)(void*, size_t), void* context) {
    Pool().execute([&] {
        oneapi::tbb::parallel_for(
            oneapi::tbb::blocked_range<size_t>(0, tasks, 1),
            [&](const oneapi::tbb::blocked_range<size_t>& r) {
                for (size_t k = r.begin(); k != r.end(); ++k) task(context, k);
            },
            oneapi::tbb::simple_partitioner());
    });
}

}  // namespace Detail
}  // namespace Kelmora
