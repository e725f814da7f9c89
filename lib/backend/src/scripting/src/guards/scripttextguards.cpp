#include "guards/scripttextguards.h"

#include "guards/builtinwalk.h"
#include "guards/scriptstackguards.h"

#include <QChar>
#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

#include <vector>

namespace kelo::backend {

namespace {

// A text of this many characters is normalized at once; a piece is cut at
// the first place past this many, and one with no place to cut it within the
// most is refused. Normalizing the most takes a fraction of a second
// whatever it holds.
constexpr int quickLength = 1 << 12;
constexpr int pieceLength = 1 << 10;
constexpr int mostPieceLength = 1 << 14;

// The characters that are a later part of a canonical composition: the
// second of the two a character decomposes to (Qt's data, read once).
const std::vector<bool>& composedLater()
{
    static const std::vector<bool> later = [] {
        std::vector<bool> marks(QChar::LastValidCodePoint + 1, false);
        for (uint c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::decompositionTag(c) != QChar::Canonical) {
                continue;
            }
            const QString parts = QChar::decomposition(c);
            const QVector<uint> points = parts.toUcs4();
            if (points.size() == 2) {
                marks[points[1]] = true;
            }
        }
        // The vowels and trailing consonants of Hangul, which compose with
        // the syllable before them by rule, not by the table.
        for (uint c = 0x1161; c <= 0x1175; ++c) {
            marks[c] = true;
        }
        for (uint c = 0x11A8; c <= 0x11C2; ++c) {
            marks[c] = true;
        }
        return marks;
    }();
    return later;
}

// Whether the text may be cut before code point c: nothing before it can
// compose with it or what follows it, be put in order with it, nor it or
// its decomposition with what is before.
bool cutsBefore(uint c)
{
    const std::vector<bool>& later = composedLater();
    if (QChar::combiningClass(c) != 0 || later[c]) {
        return false;
    }
    if (QChar::decompositionTag(c) == QChar::NoDecomposition) {
        return true;
    }
    const QVector<uint> parts = QChar::decomposition(c).toUcs4();
    return !parts.isEmpty() && QChar::combiningClass(parts[0]) == 0 && !later[parts[0]];
}

QV4::ReturnedValue guardedNormalize(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    if (thisObject->isNullOrUndefined()) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::Scope scope(engine);
    QV4::ScopedString text(scope, thisObject->toString(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (text->d()->length() <= quickLength) {
        return builtin(function, text, argv, argc);
    }
    QString::NormalizationForm form = QString::NormalizationForm_C;
    if (argc > 0 && !argv[0].isUndefined()) {
        const QString name = argv[0].toQString();
        if (engine->hasException) {
            return QV4::Encode::undefined();
        }
        if (name == QLatin1String("NFD")) {
            form = QString::NormalizationForm_D;
        } else if (name == QLatin1String("NFKC")) {
            form = QString::NormalizationForm_KC;
        } else if (name == QLatin1String("NFKD")) {
            form = QString::NormalizationForm_KD;
        } else if (name != QLatin1String("NFC")) {
            // The engine's own error for the form.
            QV4::Value* arguments = scope.alloc(1);
            arguments[0] = engine->newString(name);
            return builtin(function, text, arguments, 1);
        }
    }
    const QString source = text->toQString();
    QString normalized;
    normalized.reserve(source.size());
    int start = 0;
    int i = 0;
    while (i < source.size()) {
        if (runStopping(engine)) {
            return QV4::Encode::undefined();
        }
        // The first place to cut past a piece's length from its start.
        i = std::min(start + pieceLength, static_cast<int>(source.size()));
        for (; i < source.size(); ++i) {
            const QChar c = source.at(i);
            if (c.isLowSurrogate()) {
                continue;
            }
            const uint point = c.isHighSurrogate() && i + 1 < source.size() && source.at(i + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(c, source.at(i + 1))
                : c.unicode();
            if (cutsBefore(point)) {
                break;
            }
            if (i - start >= mostPieceLength) {
                return engine->throwRangeError(
                    QStringLiteral("String.prototype.normalize: a run of more than %1 characters that cannot be "
                                   "normalized apart")
                        .arg(mostPieceLength));
            }
        }
        normalized += QStringView(source).mid(start, i - start).toString().normalized(form);
        start = i;
    }
    return engine->newString(normalized)->asReturnedValue();
}

} // namespace

void installTextGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    guardBuiltin(*v4, *v4->stringPrototype(), QStringLiteral("normalize"), guardedNormalize);
}

} // namespace kelo::backend
