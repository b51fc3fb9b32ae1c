// The entry routine on POSIX systems, where arguments are bytes already.
#include "system/entry.h"
#include "system/output.h"

int main(int argc, char *argv[])
{
    prepare_output();
    return program_main(argc, argv);
}
