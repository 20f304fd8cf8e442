/*
 * The process does all its work inside run, whose result becomes the exit status.
 */
#include "braskovel/braskovel.h"

int main() { return braskovel::run(); }
