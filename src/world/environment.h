// Settings a host program gives the library through its environment.
#ifndef GELVANE_ENVIRONMENT_H
#define GELVANE_ENVIRONMENT_H

// The whole number that the environment variable name holds; false when it is unset,
// empty, too long or not a number.
bool EnvironmentNumber(const char *name, long *value);

#endif
