// The progress bar that DrawMap moves: its position only, so that the shell repaints the
// bar when the position changes and not on every chunk read.
#ifndef GELVANE_VIEWER_PROGRESS_BAR_H
#define GELVANE_VIEWER_PROGRESS_BAR_H

// The bar's position (0 to 100) for a fraction of the view done: fraction x 100, formed in
// double precision and truncated toward zero.
int ProgressPosition(float fraction);

// Moves *position to the position of fraction; true when it changed.
bool MoveProgress(int *position, float fraction);

#endif
