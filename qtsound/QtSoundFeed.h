#pragma once

#include <QIODevice>

class QtOutputDevice;

// What a QAudioSink pulls its bytes from: the buffers lent to the output device, in turn. Opened unbuffered, so
// the sink takes no more than it asks for and a buffer goes back only when the sink has taken all of it.
class QtSoundFeed final : public QIODevice {
public:
    explicit QtSoundFeed(QtOutputDevice& owner) : m_owner(owner) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QtOutputDevice& m_owner;
};
