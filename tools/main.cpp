#include "lang/Language.h"
#include "tools/MkDemoCommand.h"

int main(int argc, char** argv)
{
    // Messages follow the user's language; --help stays English.
    SetLanguage(SystemLanguage());
    return RunMkDemo(argc, argv, stdout, stderr);
}
