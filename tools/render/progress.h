// Progress of a long render on the terminal.
#ifndef GELVANE_RENDER_PROGRESS_H
#define GELVANE_RENDER_PROGRESS_H

// Starts timing a render. The percentage appears on stderr only when stderr is a
// terminal and the render has run for more than a moment.
void StartProgress();

// The ProgressCallback handed to DrawMap.
int ShowProgress(float fraction);

// Ends the progress line with 100% and a newline, if one was shown.
void FinishProgress();

#endif
