#include <QPainter>
#include <QRectF>

#include <nkcommonqt/renderers/code128barcode.h>

namespace nkcommonqt::renderers {

namespace {

// Both code sets start at the blank; A ends at "_", B at "~".
constexpr char16_t firstCharacter = 0x20;
constexpr char16_t lastOfSetA = 0x5f;
constexpr char16_t lastOfSetB = 0x7e;

QChar symbolCharacter(int value)
{
    return QChar(static_cast<char16_t>(value < 95 ? 0x20 + value : value + 105));
}

} // namespace

Code128Barcode::Code128Barcode()
    : m_font(QString::fromLatin1(code128FontFamily))
{
}

QString Code128Barcode::encode(const QString& text) const
{
    const bool setA = m_codeSet == Code128CodeSet::A;
    const char16_t last = setA ? lastOfSetA : lastOfSetB;
    QString result;
    result.reserve(text.size() + 3);
    result += QChar(static_cast<char16_t>(setA ? 0xd0 : 0xd1));
    long long sum = setA ? 103 : 104;
    long long position = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A character beyond the basic plane is one character of two code units.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        const QChar data = u >= firstCharacter && u <= last ? c : QChar(u'_');
        result += data;
        // Positions grow with the text; the sum is kept small enough never to overflow.
        sum = (sum + (position % 103) * (data.unicode() - 0x20)) % 103;
        ++position;
    }
    result += symbolCharacter(static_cast<int>(sum % 103));
    result += QChar(static_cast<char16_t>(0xd3));
    return result;
}

void Code128Barcode::paint(QPainter& painter, const QRectF& rect, const QString& text) const
{
    // Text needs the font database of a GUI application; without one nothing is drawn.
    if (!registerCode128Font()) {
        return;
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    painter.setFont(m_font);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, encode(text));
    painter.restore();
}

} // namespace nkcommonqt::renderers
