// The cost of exec itself, for the start-up measure: a program that only
// writes one byte.
#include <unistd.h>

int main() { return write(1, "x", 1) == 1 ? 0 : 1; }
