// The memory reference for the door: a minimal C++ program on the same
// standard library, waiting for a line on stdin as the door waits for a key.

#include <iostream>
#include <string>

int main() {
  std::string line;
  std::getline(std::cin, line);
  std::cout << line << '\n';
  return 0;
}
