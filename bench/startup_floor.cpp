// Floors for the start-up measurement: a program that prints the thread
// line at once, and (with BUILD_STREAMS) one that first builds the same
// 20480 file-stream objects the benchmark builds before main. Both then
// wait, as the benchmark would be busy, until they are stopped.
#include <unistd.h>

#include <fstream>
#include <iostream>

#ifdef BUILD_STREAMS
std::ofstream output_streams[3 * 4096];
std::ifstream input_streams[2 * 4096];
#endif

int main() {
  std::cout << "Thread(s): 1" << std::endl;
  sleep(10);
  return 0;
}
