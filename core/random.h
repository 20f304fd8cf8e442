// The pseudo-random generator of both engines: a seed call and a next-value
// call giving a non-negative 31-bit integer.
#pragma once

void rng_seed(unsigned seed);
int rng_next();
