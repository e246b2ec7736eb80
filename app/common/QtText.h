#pragma once

#include <string>

#include <QString>

// The windows' texts between the core's bytes and Qt. The core's texts are UTF-8; paths are in the file system's
// encoding, which only Qt's file names know. None fails: bytes that are no UTF-8 become replacement characters.
QString FromBytes(const std::string& text);
std::string ToBytes(const QString& text);
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);
