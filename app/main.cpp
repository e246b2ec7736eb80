#include "app/Kolvane.h"
#include "qtsound/QtSoundBackend.h"
#include "decode/RecordDecoder.h"

int main(int argc, char** argv)
{
    // Before any thread starts: time conversions then keep to the zone named here.
    PinLocalTimeZone();
    CKolvaneApp theApp(argc, argv);
    // CSound's device side lists and opens the system's sound devices through Qt from now on.
    InstallQtSoundBackend();
    theApp.InitInstance();
    return 0;
}
