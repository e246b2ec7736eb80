#include "app/Kolvane.h"
#include "audio/QtSoundBackend.h"

int main(int argc, char** argv)
{
    CKolvaneApp theApp(argc, argv);
    // CSound's device side lists and opens the system's sound devices through Qt from now on.
    InstallQtSoundBackend();
    theApp.InitInstance();
    return 0;
}
