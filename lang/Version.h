#pragma once

// The program's version as the build names it (the project's version in CMakeLists.txt): the window's title and
// About box, every program's --version and the package all show this one text, such as "0.1".
const char* KolvaneVersion();
