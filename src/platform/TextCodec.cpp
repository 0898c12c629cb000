/*
 * Converts between stored bytes and QString, trying UTF-8 first and rereading all the bytes as
 * Latin-1 on an error.
 */
#include "platform/TextCodec.h"

#include <QStringDecoder>

QString DecodeText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

std::string EncodeText(const QString& text) {
    return text.toUtf8().toStdString();
}

// A lone byte 0xE9 is shown as é, which EncodeText would turn into 0xC3 0xA9; unchanged text gives
// back 0xE9.
std::string EncodeShownText(const QString& text, std::string_view shown) {
    return text == DecodeText(shown) ? std::string(shown) : EncodeText(text);
}
