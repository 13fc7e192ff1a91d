// mavlet-launcher: the program a user starts.

#include "platform/shell.hpp"

int main(int argc, char** argv) {
  return mavlet::run(argc, argv);
}
