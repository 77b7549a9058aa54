/*
 * Hands the arguments to run_mapshift, whose result becomes the exit status.
 */
#include "run/run.h"

int main(int argc, char** argv)
{
    return run_mapshift(argc, argv);
}
