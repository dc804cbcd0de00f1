/*
 * Turns a fraction into a whole percentage; 0.504 after 0.5 is no change.
 */
#include "progress_bar.h"

int ProgressPosition(float fraction)
{
    return int(double(fraction) * 100.0);
}

bool MoveProgress(int *position, float fraction)
{
    const int next = ProgressPosition(fraction);
    if (next == *position)
        return false;
    *position = next;
    return true;
}
