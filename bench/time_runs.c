/* Runs a program COUNT times, one fresh process after another, with its
 * standard output on /dev/null, and prints on one line the batch's wall time
 * and processor time (user + system) in seconds and the largest peak
 * resident set of a run in KiB. Every run must end with exit status 0.
 *
 * The peak comes from wait4's ru_maxrss. Linux counts in it the resident set
 * that the child had before its exec, so the child is forked from this small
 * program: it copies only the few hundred KiB of anonymous memory that this
 * program holds, less than any program starts with.
 *
 * Usage: time_runs COUNT PROGRAM [ARGUMENT...] */
#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void stop(const char* message, const char* program) {
    fprintf(stderr, "time_runs: %s: %s\n", program, message);
    exit(2);
}

static double seconds_of(struct timeval time) {
    return (double)time.tv_sec + (double)time.tv_usec * 1e-6;
}

static double now(void) {
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (double)time.tv_sec + (double)time.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        stop("usage: time_runs COUNT PROGRAM [ARGUMENT...]", "time_runs");
    }
    char* end = NULL;
    const long count = strtol(argv[1], &end, 10);
    if (*end != '\0' || count < 1) {
        stop("COUNT must be a positive number", argv[1]);
    }
    const int console = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (console < 0) {
        stop("cannot open /dev/null", argv[2]);
    }

    double processor_seconds = 0;
    long peak_kib = 0;
    const double start = now();
    for (long run = 0; run < count; ++run) {
        const pid_t child = fork();
        if (child < 0) {
            stop("cannot fork", argv[2]);
        }
        if (child == 0) {
            if (dup2(console, 1) < 0) {
                _exit(126);
            }
            execv(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        struct rusage usage;
        if (wait4(child, &status, 0, &usage) != child) {
            stop("cannot wait for the run", argv[2]);
        }
        if (WIFEXITED(status) == 0 || WEXITSTATUS(status) != 0) {
            stop("a run did not end with exit status 0", argv[2]);
        }
        processor_seconds += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
        if (usage.ru_maxrss > peak_kib) {
            peak_kib = usage.ru_maxrss;
        }
    }
    printf("%.9f %.9f %ld\n", now() - start, processor_seconds, peak_kib);
    return 0;
}
