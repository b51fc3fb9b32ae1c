// huespin: sets the first animated palette colour of a Windows 95 startup picture.
#include "huespin.h"

int main(int argc, char *argv[])
{
    run_huespin(argc, argv);
    // Every run exits 0: what happened is told on standard output alone.
    return 0;
}
