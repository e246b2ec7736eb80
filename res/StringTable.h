#pragma once

// The program's string table. Returns the text of string id, or an empty text when there is no such string. The texts
// are English; the window translates them in the context "StringTable".
const char* LoadResString(int id);
