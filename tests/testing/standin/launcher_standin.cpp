// mavlet-standin: the launcher's stand-in in the self-update tests. An executable of this machine
// that says which version it is and how it was started, so a test can tell that an update put
// the new one in place and that the restart started it with the saved arguments. The version is a
// text that the tests and the local service patch into the bytes of this program.

#include <cstdio>

// The marker and the version after it, NUL-padded to a fixed size; volatile, so that the compiler
// keeps the bytes as they are and reads them at run time.
volatile const char kVersionField[64] = "MAVLET-STANDIN-VERSION=1.2.0";

// Bulk, so that the stand-in is about as large as a bundle whose transfer can break off half-way.
volatile const unsigned char kBulk[256 * 1024] = {1};

int main(int argc, char** argv) {
  if (kBulk[0] != 1) return 1;
  char version[64] = {};
  for (unsigned i = 23; i < sizeof kVersionField && kVersionField[i] != '\0'; ++i) {
    version[i - 23] = kVersionField[i];
  }
  std::printf("mavlet-launcher %s\n", version);
  for (int i = 1; i < argc; ++i) std::printf("argument %s\n", argv[i]);
  return 0;
}
