/* A shared library that is no printer module: it has no entry. */
int envelope_something_else(void) { return 0; }
