/*
 * Program entry point: passes the arguments to Main and returns its exit code.
 */
#include "app/commands.h"

int main(int argc, char** argv) { return hearth::app::Main(argc, argv); }
