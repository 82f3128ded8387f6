// Figures derived from a rate, as every report line prints them.
#pragma once

// Millions of accesses per second.
inline double millions(double rate) { return rate / 1000000.0; }

// MB per second, 1 MB being 1048576 bytes (applied as 1/1024 twice).
inline double megabytes(double rate) { return 0.0009765625 * rate * 0.0009765625; }
