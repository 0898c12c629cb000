/*
 * Orders texts by decoding them and asking a collator, with results reduced to -1, 0 or 1. The
 * case-sensitive comparison adds a byte-order tie-break; the other does not, and shares its
 * collator with the sort so that both agree.
 */
#include "platform/TextCompare.h"

#include "platform/TextCodec.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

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

const QCollator& NoCaseCollator() {
    static const QCollator collator = MakeCollator(Qt::CaseInsensitive);
    return collator;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    // Identical bytes skip the decoding and the collator.
    if (a == b)
        return 0;
    static const QCollator collator = MakeCollator(Qt::CaseSensitive);
    if (const int order = Collate(collator, a, b))
        return order;
    // The collator may call different bytes equal (ignorable characters, undecodable
    // bytes); the byte order breaks the tie so that 0 keeps meaning "the same text".
    return Sign(a.compare(b));
}

// Different texts such as "A" and "a" can give 0 here, so this does not serve as an equality test.
int CompareTextNoCase(std::string_view a, std::string_view b) {
    return Collate(NoCaseCollator(), a, b);
}

void StableSortNoCase(std::vector<std::string>& texts) {
    std::vector<QString> decoded;
    decoded.reserve(texts.size());
    for (const std::string& text : texts)
        decoded.push_back(DecodeText(text));
    // Positions are sorted instead of texts, so each stays matched to its decoded form: {"b", "A"}
    // gives the order {1, 0}.
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const QCollator& collator = NoCaseCollator();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(decoded[a], decoded[b]) < 0;
    });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // Each position occurs once in the order, so no text is moved from twice.
    for (std::size_t at : order)
        sorted.push_back(std::move(texts[at]));
    texts = std::move(sorted);
}
