#pragma once
// Code 128 symbols (code sets A and B) as text of the embedded barcode font,
// in which every character is drawn as the bars of one symbol.

#include <QFont>
#include <QString>

#include <cstdint>

class QPainter;
class QRectF;

namespace nkcommonqt::renderers {

enum class Code128CodeSet : std::int32_t { A = 0, B = 1 };

class Code128Barcode {
public:
    Code128Barcode();

    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    Code128CodeSet codeSet() const { return m_codeSet; }
    void setCodeSet(Code128CodeSet codeSet) { m_codeSet = codeSet; }

    // Start symbol, the text (characters outside the code set become one "_"
    // each, those beyond the basic plane too), check symbol and stop symbol,
    // as font characters.
    QString encode(const QString& text) const;
    // Left-aligned and vertically centred in the rectangle, in black.
    void paint(QPainter& painter, const QRectF& rect, const QString& text) const;

private:
    QFont m_font;
    Code128CodeSet m_codeSet = Code128CodeSet::B;
};

// The family of the barcode font.
inline constexpr const char* code128FontFamily = "Code 128";

// Makes the embedded barcode font known under its family, once per process;
// false when it cannot be registered (no QGuiApplication, unreadable font).
bool registerCode128Font();

// Makes the embedded font readable at ":/fonts/code128.ttf"; once per process.
void ensureCode128Resource();

// The bytes of the embedded barcode font.
QByteArray code128FontData();

} // namespace nkcommonqt::renderers
