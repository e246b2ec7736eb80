#include "tools/MkDemoCommand.h"

int main(int argc, char** argv)
{
    return RunMkDemo(argc, argv, stdout, stderr);
}
