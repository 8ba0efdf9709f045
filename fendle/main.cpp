/*
 * Hands fendle_init the title, a font file, a 1024 by 768 size and the command line.
 */
#include "fendle/core.h"

int main(int argc, char** argv) {
  return fendle_init("Mist Vale", "Chunkfive.otf", 1024, 768, argc, argv);
}
