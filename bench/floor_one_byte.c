/* The exec floor: a program that starts, prints one byte and ends. */
#include <unistd.h>

int main(void) { return write(STDOUT_FILENO, "x", 1) == 1 ? 0 : 1; }
