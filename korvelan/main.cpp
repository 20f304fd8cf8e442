/*
 * Process entry point: the value run() returns becomes the program's exit status.
 */
#include "korvelan/korvelan.h"

int main() { return korvelan::run(); }
