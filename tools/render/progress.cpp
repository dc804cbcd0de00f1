#include "progress.h"

#include <chrono>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

constexpr double QUIET_SECONDS = 0.3; // renders shorter than this show nothing on a terminal
constexpr double LOG_SECONDS = 5.0;   // the longest wait between two lines of a log
constexpr int LOG_STEP = 10;          // percent between two lines of a log

using Clock = std::chrono::steady_clock;

// The state of the one render a run of the tool makes; written by the functions below on
// the thread that draws.
struct Progress {
    bool quiet;
    bool terminal;
    bool shown;
    int lastPercent;
    const char *lastPhase;
    Clock::time_point start, lastLine;
    double drawFrom, drawTo;
};

Progress gProgress = {true, false, false, -1, "", {}, {}, 0.0, 1.0};

// Whether standard error is a terminal, where the progress line can be redrawn in place.
bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

void StartProgress(bool quiet)
{
    const Clock::time_point now = Clock::now();
    gProgress = {quiet, StderrIsTerminal(), false, -1, "", now, now, 0.0, 1.0};
}

void ReportProgress(double fraction, const char *phase)
{
    Progress &p = gProgress;
    if (p.quiet)
        return;
    const int percent = fraction <= 0.0 ? 0 : fraction >= 1.0 ? 100 : int(fraction * 100.0);
    const Clock::time_point now = Clock::now();
    if (p.terminal) {
        if (Seconds(p.start, now) < QUIET_SECONDS ||
            (percent == p.lastPercent && phase == p.lastPhase))
            return;
        std::fprintf(stderr, "\r%s %3d%%  ", phase, percent);
        std::fflush(stderr);
    } else {
        const bool step = percent / LOG_STEP > p.lastPercent / LOG_STEP;
        if (!step && Seconds(p.lastLine, now) < LOG_SECONDS)
            return;
        std::fprintf(stderr, "gelvane-render: %s, %d%% done\n", phase, percent);
        p.lastLine = now;
    }
    p.shown = true;
    p.lastPercent = percent;
    p.lastPhase = phase;
}

void SetDrawShare(double from, double to)
{
    gProgress.drawFrom = from;
    gProgress.drawTo = to;
}

int ShowProgress(float fraction)
{
    ReportProgress(gProgress.drawFrom + (gProgress.drawTo - gProgress.drawFrom) * fraction,
                   "drawing");
    return 0;
}

void FinishProgress()
{
    Progress &p = gProgress;
    if (p.quiet || !p.shown)
        return;
    if (p.terminal)
        std::fprintf(stderr, "\rdone 100%%          \n");
    else if (p.lastPercent < 100)
        std::fprintf(stderr, "gelvane-render: 100%% done\n");
    p.shown = false;
}
