/*
 * Hands the process to the shell and exits with 0 should that call return.
 */
#include "app/run.h"

int main() {
  lumex::run();
  return 0;
}
