// Starts the program and a bare Qt Widgets window (bare-window) in turn, RUNS times each,
// interleaved, and measures from exec to the window mapped (the X server's MapNotify, seen by
// watching the root window), the resident memory 3 s after exec, and the voluntary context
// switches of all the process's threads over the 20 s after that (once each): how often it wakes
// when idle. A process the program starts (or a wrapper's child) is counted with it. Each run of
// the program starts with no settings, state or file of its own. Run it on a display of its own
// with a D-Bus session, as bench/run-startup does.
//
//   bench_startup PROGRAM BARE [RUNS]      default RUNS: 15

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
using Clock = std::chrono::steady_clock;

// A number from the /proc status of `pid` (its main thread) or, with `task`, of one thread.
long statusField(const std::string &status, const char *field) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return 0;
}

// The threads of `pid`, by their /proc/PID/task/TID folders.
std::vector<std::string> threadsOf(pid_t pid) {
    std::vector<std::string> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *dir = ::opendir(tasks.c_str())) {
        while (const dirent *task = ::readdir(dir)) {
            if (task->d_name[0] != '.')
                threads.push_back(tasks + "/" + task->d_name);
        }
        ::closedir(dir);
    }
    return threads;
}

// `pid` and its descendants: a program started through a wrapper that stays (umockdev-run) is
// measured with it.
std::vector<pid_t> processTree(pid_t pid) {
    std::vector<pid_t> tree{pid};
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const std::string &thread : threadsOf(tree[i])) {
            std::ifstream children(thread + "/children");
            pid_t child = 0;
            while (children >> child)
                tree.push_back(child);
        }
    }
    return tree;
}

long voluntarySwitches(pid_t pid) {
    long total = 0;
    for (const pid_t process : processTree(pid)) {
        for (const std::string &thread : threadsOf(process))
            total += statusField(thread + "/status", "voluntary_ctxt_switches:");
    }
    return total;
}

long residentKiB(pid_t pid) {
    long total = 0;
    for (const pid_t process : processTree(pid))
        total += statusField("/proc/" + std::to_string(process) + "/status", "VmRSS:");
    return total;
}

struct Sample {
    double mapped = 0; // seconds from exec to MapNotify
    long rssKiB = 0;
    long idleSwitches = -1; // over 20 s, when measured
};

Sample run(xcb_connection_t *x, const char *program, bool idle) {
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root + "/xdg").constData(), 1);
        ::execl(program, program, static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    Sample sample;
    // The first top-level window the child maps.
    for (;;) {
        xcb_generic_event_t *event = xcb_wait_for_event(x);
        if (!event) {
            std::fprintf(stderr, "the X connection ended\n");
            std::exit(1);
        }
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
        std::free(event);
        if (mapped)
            break;
    }
    sample.mapped = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_until(start + std::chrono::seconds(3));
    sample.rssKiB = residentKiB(child);
    if (idle) {
        const long before = voluntarySwitches(child);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        sample.idleSwitches = voluntarySwitches(child) - before;
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Events of its other windows, if any, are not the next run's.
    while (xcb_generic_event_t *event = xcb_poll_for_event(x))
        std::free(event);
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: bench_startup PROGRAM BARE [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fputs("no X display: run it as bench/run-startup does\n", stderr);
        return 1;
    }
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, rootWindow, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const char *programs[] = {argv[1], argv[2]};
    std::vector<Sample> samples[2];
    for (int i = 0; i < runs; ++i) {
        // Interleaved, each first in turn; the idle wake-ups measured on the last run.
        for (int k = 0; k < 2; ++k) {
            const int which = (i + k) % 2;
            samples[which].push_back(run(x, programs[which], i == runs - 1));
        }
    }
    std::printf("%-12s %10s %10s %10s %10s %12s\n", "", "median", "fastest", "slowest", "RSS",
                "idle wakes");
    double medians[2] = {};
    double rss[2] = {};
    for (int which = 0; which < 2; ++which) {
        std::vector<double> times, sizes;
        for (const Sample &sample : samples[which]) {
            times.push_back(sample.mapped);
            sizes.push_back(static_cast<double>(sample.rssKiB) / 1024.0);
        }
        medians[which] = median(times);
        rss[which] = median(sizes);
        std::printf("%-12s %8.0f ms %8.0f ms %8.0f ms %6.1f MiB %12ld\n",
                    which == 0 ? "program" : "bare window", medians[which] * 1000,
                    *std::min_element(times.begin(), times.end()) * 1000,
                    *std::max_element(times.begin(), times.end()) * 1000, rss[which],
                    samples[which].back().idleSwitches);
    }
    std::printf("%-12s %8.2f x %34.2f x\n", "ratio", medians[0] / medians[1], rss[0] / rss[1]);
    xcb_disconnect(x);
    return 0;
}
