// The editor: a window over the files named on the command line.
#include "qt/editor.h"

int main(int argc, char** argv) { return tessarune::qt::runEditor(argc, argv); }
