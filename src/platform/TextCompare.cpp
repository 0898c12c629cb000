#include "platform/TextCompare.h"

#include "platform/TextCodec.h"

#include <QCollator>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

int Collate(const QCollator& collator, std::string_view a, std::string_view b) {
    return Sign(collator.compare(DecodeText(a), DecodeText(b)));
}

QCollator MakeCollator(Qt::CaseSensitivity sensitivity) {
    QCollator collator;
    collator.setCaseSensitivity(sensitivity);
    return collator;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    static const QCollator collator = MakeCollator(Qt::CaseSensitive);
    if (const int order = Collate(collator, a, b))
        return order;
    // The collator may call different bytes equal (ignorable characters, undecodable
    // bytes); the byte order breaks the tie so that 0 keeps meaning "the same text".
    return Sign(a.compare(b));
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    static const QCollator collator = MakeCollator(Qt::CaseInsensitive);
    return Collate(collator, a, b);
}
