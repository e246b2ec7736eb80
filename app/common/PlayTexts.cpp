/*
 * Builds the translated play messages shared by the list windows.
 */
#include "app/common/PlayTexts.h"

#include <QCoreApplication>

#include "app/common/QtText.h"
#include "qtsound/ISoundFailure.h"

std::string NothingSelectedText()
{
    return ToBytes(QCoreApplication::translate("PlayTexts", "Select a row first"));
}

std::string PlaybackFailedText(const QString& reason)
{
    //: The Japanese text is the receiver program's own, without the reason: 再生に失敗しました。
    QString text = QCoreApplication::translate("PlayTexts", "Playback failed: %1");
    // A translation may leave out the placeholder, as the Japanese one does; arg is applied only
    // when "%1" is there.
    if (text.contains(QStringLiteral("%1")))
        text = text.arg(reason);
    return ToBytes(text);
}

QString ClipNotMadeReason()
{
    return QCoreApplication::translate("PlayTexts", "the clip could not be cut from the recording");
}

QString PlayerRefusedReason(const ISoundFailure* failure)
{
    // A null failure and an empty reason both fall back to the generic text.
    const QString reason = failure != nullptr ? failure->PlayFailure() : QString();
    return reason.isEmpty() ? QCoreApplication::translate("PlayTexts", "the sound output refused the clip") : reason;
}
