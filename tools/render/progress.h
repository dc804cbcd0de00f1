// Progress of a long render: a line redrawn in place on a terminal, or, when standard
// error is a log file or a pipe, a line every 10% or every 5 seconds.
#ifndef GELVANE_RENDER_PROGRESS_H
#define GELVANE_RENDER_PROGRESS_H

// Starts timing a render; quiet shows nothing at all.
void StartProgress(bool quiet);

// Reports the whole run's fraction done, 0 to 1, and what it does now ("drawing",
// "encoding"). Called from the thread that started the progress only.
void ReportProgress(double fraction, const char *phase);

// Makes the fractions DrawMap reports count as the part from to to of the whole run.
void SetDrawShare(double from, double to);

// The ProgressCallback handed to DrawMap, which reports within the share set last.
int ShowProgress(float fraction);

// Ends the progress with 100%, if any was shown.
void FinishProgress();

#endif
