#include <cstdio>
#include <string>
#include <vector>

#include "app/main/Kolvane.h"
#include "app/main/StartArguments.h"
#include "decode/RecordDecoder.h"
#include "qtsound/QtSoundBackend.h"

int main(int argc, char** argv)
{
    // The help needs no display: it is answered before Qt connects to one.
    if (ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc)).m_help) {
        std::fputs(kStartHelp, stdout);
        return 0;
    }
    // Before any thread starts: time conversions then keep to the zone named here.
    PinLocalTimeZone();
    CKolvaneApp theApp(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of argv; what is left is the program's.
    const StartArguments start = ParseStartArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!start.m_error.empty()) {
        std::fprintf(stderr, "kolvane: %s\n\n%s", start.m_error.c_str(), kStartHelp);
        return 2;
    }
    // CSound's device side lists and opens the system's sound devices through Qt from now on.
    InstallQtSoundBackend();
    theApp.InitInstance(start.m_recording);
    return 0;
}
