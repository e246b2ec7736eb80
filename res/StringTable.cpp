/*
 * Keeps the string table as constant id and text pairs, and looks a text up by id with a linear
 * search.
 */
#include "res/StringTable.h"

#include "res/DialogTemplates.h"

namespace {

struct StringEntry {
    int m_id;
    const char* m_text;
};

constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX, KOLVANE_TRANSLATE_NOOP("StringTable", "&About Kolvane...")},
};

} // namespace

const char* LoadResString(int id)
{
    for (const StringEntry& entry : kStrings) {
        if (entry.m_id == id)
            return entry.m_text;
    }
    // An unknown id gives an empty text rather than nullptr.
    return "";
}
