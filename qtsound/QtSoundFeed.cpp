/*
 * Hands the sink's reads to the output device's Feed; its Waiting bytes count as available.
 */
#include "qtsound/QtSoundFeed.h"

#include "qtsound/QtOutputDevice.h"

qint64 QtSoundFeed::bytesAvailable() const
{
    return m_owner.Waiting() + QIODevice::bytesAvailable();
}

qint64 QtSoundFeed::readData(char* data, qint64 maxSize)
{
    return m_owner.Feed(data, maxSize);
}
