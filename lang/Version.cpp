/*
 * Hands out the build's version text, KOLVANE_VERSION, to every program.
 */
#include "lang/Version.h"

const char* KolvaneVersion()
{
    return KOLVANE_VERSION;
}
