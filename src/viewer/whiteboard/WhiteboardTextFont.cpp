/*
 * Finds the largest font size, up to the requested one, at which a text fits its box when wrapped
 * at words.
 */
#include "viewer/whiteboard/WhiteboardCanvasItem.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace quenwick::viewer {

namespace whiteboard_text_font_detail {

// Measures each run of non-space characters on its own, since word wrapping cannot break a word
// that is too wide. The loop runs one step past the end so that the last word is closed too.
bool WordsFitWidth(const QFontMetricsF& metrics, const QString& text, double width)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0) {
            start = i;
        } else if (space && start >= 0) {
            if (metrics.horizontalAdvance(text.mid(start, i - start)) > width + 0.5) {
                return false;
            }
            start = -1;
        }
    }
    return true;
}

}  // namespace whiteboard_text_font_detail

QFont FitWhiteboardTextFont(const QString& text, QSizeF box, int requestedPixelSize)
{
    QFont font = QGuiApplication::font();
    int best = 1;
    int low = 1;
    // Searches 1 to the request, capped at 512, by halving: a request of 40 tries 20 first, then
    // 30 or 10. If nothing fits, best stays 1.
    int high = std::min(std::max(requestedPixelSize, 1), 512);
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        font.setPixelSize(middle);
        const QFontMetricsF metrics(font);
        // The very tall rectangle lets the wrapped text take the height it needs, which is then
        // compared with the box.
        const QRectF wrapped =
            metrics.boundingRect(QRectF(0.0, 0.0, box.width(), 100000.0), Qt::AlignLeft | Qt::TextWordWrap, text);
        if (whiteboard_text_font_detail::WordsFitWidth(metrics, text, box.width()) &&
            wrapped.height() <= box.height() + 0.5) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // The font still has the last size tried, which may be one that did not fit.
    font.setPixelSize(best);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

}  // namespace quenwick::viewer
