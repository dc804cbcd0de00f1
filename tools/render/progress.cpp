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

constexpr double QUIET_SECONDS = 0.3; // renders shorter than this show nothing

// The state of the one render a run of the tool makes; written by the functions below.
struct Progress {
    bool terminal;
    bool shown;
    int lastPercent;
    std::chrono::steady_clock::time_point start;
};

Progress gProgress = {false, false, -1, {}};

// Whether standard error is a terminal, where the progress line can be redrawn in place.
bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

} // namespace

void StartProgress()
{
    gProgress = {StderrIsTerminal(), false, -1, std::chrono::steady_clock::now()};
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
