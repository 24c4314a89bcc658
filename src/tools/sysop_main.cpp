// lorvo-sysop: the sysop's tool for a Lorvo Trivia door's directory. One
// program with a command word, as the commands share their options, their
// files and one manual page; the commands are the rows of one table
// (sysop_commands.cpp).

#include <iostream>
#include <string>
#include <vector>

#include "tools/sysop_commands.h"

int main(int argc, char** argv) {
  return tools::RunSysopTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
