#pragma once

// The program's string table. Returns the text of string id, or an empty text when there is no such string.
const char* LoadResString(int id);
