#include "progress.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace
{

constexpr double QUIET_SECONDS = 0.3; // renders shorter than this show nothing

// The state of the one render a run of the tool makes; written by the functions below.
struct Progress {
    bool terminal;
    bool shown;
    int lastPercent;
    std::chrono::steady_clock::time_point start;
};

Progress gProgress = {false, false, -1, {}};

} // namespace

void StartProgress()
{
    gProgress = {isatty(STDERR_FILENO) == 1, false, -1, std::chrono::steady_clock::now()};
}

int ShowProgress(float fraction)
{
    if (!gProgress.terminal)
        return 0;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - gProgress.start;
    int percent = int(fraction * 100.0f);
    if (elapsed.count() < QUIET_SECONDS || percent == gProgress.lastPercent)
        return 0;
    std::fprintf(stderr, "\rdrawing %3d%%", percent);
    std::fflush(stderr);
    gProgress.shown = true;
    gProgress.lastPercent = percent;
    return 0;
}

void FinishProgress()
{
    if (gProgress.shown)
        std::fprintf(stderr, "\rdrawing 100%%\n");
    gProgress.shown = false;
}
