#include "documentarguments.h"

#include <kelo/scripting/conversionexception.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>

namespace kelo::backend::detail {

namespace {

using namespace nkcommonqt::renderers;

// Where reading stopped and what was found there.
struct Failure {
    std::string field;
    std::string found;
};

class Reader {
public:
    [[noreturn]] static void fail(const std::string& field, const QVariant& value)
    {
        throw Failure { field, nkqtbase::valueKindName(value) };
    }

    static const QVariant& key(const QVariantMap& map, const char* name, const std::string& field)
    {
        const auto it = map.constFind(QString::fromLatin1(name));
        if (it == map.constEnd()) {
            fail(field + name, QVariant());
        }
        return *it;
    }

    static QVariantMap map(const QVariant& value, const std::string& field)
    {
        if (value.userType() != QMetaType::QVariantMap) {
            fail(field, value);
        }
        return value.toMap();
    }

    // A value that is no list is read as an empty one.
    static QVariantList list(const QVariant& value)
    {
        return value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList();
    }

    static QString text(const QVariant& value, const std::string& field)
    {
        if (value.userType() == QMetaType::Nullptr) {
            return QString();
        }
        if (value.userType() != QMetaType::QString && value.userType() != QMetaType::Bool
            && !nkqtbase::isNumberValue(value)) {
            fail(field, value);
        }
        return value.toString();
    }

    static std::int32_t integer(const QVariant& value, const std::string& field)
    {
        bool ok = false;
        int result = 0;
        if (nkqtbase::isNumberValue(value) || value.userType() == QMetaType::QString) {
            const double d = value.toDouble(&ok);
            if (ok && d >= -2147483648.0 && d <= 2147483647.0) {
                result = value.toInt(&ok);
            } else {
                ok = false;
            }
        }
        if (!ok) {
            fail(field, value);
        }
        return result;
    }

    static double number(const QVariant& value, const std::string& field)
    {
        bool ok = false;
        double result = 0.0;
        if (nkqtbase::isNumberValue(value) || value.userType() == QMetaType::QString) {
            result = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(result)) {
            fail(field, value);
        }
        return result;
    }

    template <class Enum, std::size_t N>
    static Enum enumeration(const QVariant& value, const std::array<const char*, N>& names, const std::string& field)
    {
        const QString name = text(value, field);
        for (std::size_t i = 0; i < N; ++i) {
            if (name == QLatin1String(names[i])) {
                return static_cast<Enum>(i);
            }
        }
        fail(field, value);
    }

    static DocumentAlignment alignment(const QVariantMap& map, const std::string& field)
    {
        return enumeration<DocumentAlignment>(key(map, "alignment", field),
            std::array<const char*, 3> { "left", "center", "right" }, field + "alignment");
    }

    // Markup is taken only where the script says so.
    static bool markup(const QVariantMap& map, const std::string& field)
    {
        const auto it = map.constFind(QStringLiteral("markup"));
        if (it == map.constEnd()) {
            return false;
        }
        if (it->userType() != QMetaType::Bool) {
            fail(field + "markup", *it);
        }
        return it->toBool();
    }

    static QByteArray bytes(const QVariant& value)
    {
        if (value.userType() == QMetaType::QByteArray) {
            return value.toByteArray();
        }
        if (value.userType() == QMetaType::QString) {
            return value.toString().toUtf8();
        }
        return {};
    }

    static DocumentTableCell cell(const QVariant& value, const std::string& field)
    {
        const QVariantMap m = map(value, field);
        DocumentTableCell c;
        c.text = text(key(m, "text", field + "."), field + ".text");
        c.alignment = alignment(m, field + ".");
        c.markup = markup(m, field + ".");
        return c;
    }

    static DocumentTableRow cells(const QVariant& value, const std::string& field)
    {
        DocumentTableRow row;
        const QVariantList items = list(value);
        row.reserve(static_cast<std::size_t>(items.size()));
        for (int i = 0; i < items.size(); ++i) {
            row.push_back(cell(items[i], field + "[" + std::to_string(i) + "]"));
        }
        return row;
    }

    static DocumentItem item(const QVariant& value, const std::string& field)
    {
        const QVariantMap m = map(value, field);
        const std::string at = field.empty() ? std::string() : field + ".";
        const QVariant& type = key(m, "type", at);
        const QVariant& content = key(m, "content", at);
        static const std::array<const char*, 7> names { "paragraph", "heading", "table", "image", "barcode",
            "separator", "pageBreak" };
        const auto kind = enumeration<DocumentItemType>(type, names, at + "type");
        const std::string c = at + "content";
        switch (kind) {
        case DocumentItemType::paragraph:
        case DocumentItemType::barcode: {
            const QVariantMap fields = map(content, c);
            const std::int32_t width = integer(key(fields, "width", c + "."), c + ".width");
            const QString t = text(key(fields, "text", c + "."), c + ".text");
            const DocumentAlignment a = alignment(fields, c + ".");
            if (kind == DocumentItemType::barcode) {
                return DocumentBarcode { width, t, a };
            }
            return DocumentParagraph { width, t, a, markup(fields, c + ".") };
        }
        case DocumentItemType::heading: {
            const QVariantMap fields = map(content, c);
            DocumentHeading h;
            h.level = integer(key(fields, "level", c + "."), c + ".level");
            h.text = text(key(fields, "text", c + "."), c + ".text");
            h.markup = markup(fields, c + ".");
            return h;
        }
        case DocumentItemType::table: {
            const QVariantMap fields = map(content, c);
            DocumentTable t;
            t.width = integer(key(fields, "width", c + "."), c + ".width");
            const QVariantList widths = list(key(fields, "columnWidths", c + "."));
            for (int i = 0; i < widths.size(); ++i) {
                t.columnWidths.push_back(number(widths[i], c + ".columnWidths[" + std::to_string(i) + "]"));
            }
            t.columnHeaders = cells(key(fields, "columnHeaders", c + "."), c + ".columnHeaders");
            const QVariantList rows = list(key(fields, "rows", c + "."));
            t.rows.reserve(static_cast<std::size_t>(rows.size()));
            for (int i = 0; i < rows.size(); ++i) {
                const std::string place = c + ".rows[" + std::to_string(i) + "]";
                // A row of the table that is no list would be drawn empty, its content lost.
                if (rows[i].userType() != QMetaType::QVariantList) {
                    fail(place, rows[i]);
                }
                t.rows.push_back(cells(rows[i], place));
            }
            return t;
        }
        case DocumentItemType::image: {
            const QVariantMap fields = map(content, c);
            DocumentImage image;
            image.width = integer(key(fields, "width", c + "."), c + ".width");
            image.type = enumeration<DocumentImageType>(
                key(fields, "type", c + "."), std::array<const char*, 2> { "png", "svg" }, c + ".type");
            image.uuid = text(key(fields, "uuid", c + "."), c + ".uuid");
            image.data = bytes(key(fields, "data", c + "."));
            image.alignment = alignment(fields, c + ".");
            return image;
        }
        case DocumentItemType::separator:
            return DocumentSeparator {};
        case DocumentItemType::pageBreak:
            return DocumentPageBreak {};
        }
        fail(at + "type", type);
    }

    static DocumentRow row(const QVariant& value, const std::string& field)
    {
        // Only a list is a row: a map read as one would make up items, and a
        // number or a text would become an empty row, its content lost.
        if (value.userType() != QMetaType::QVariantList) {
            fail(field, value);
        }
        DocumentRow result;
        const QVariantList items = list(value);
        result.reserve(static_cast<std::size_t>(items.size()));
        for (int i = 0; i < items.size(); ++i) {
            result.push_back(item(items[i], field + "[" + std::to_string(i) + "]"));
        }
        return result;
    }
};

template <class Reported, class Read> auto load(const QVariant& value, Read read)
{
    const QVariant plain = plainScriptValue(value);
    try {
        return read(plain);
    } catch (Failure& failure) {
        throw ConversionException(typeid(Reported), &value, std::move(failure.field), std::move(failure.found));
    } catch (const ConversionException&) {
        throw;
    } catch (...) {
        throw ConversionException(typeid(Reported), &value);
    }
}

} // namespace

DocumentFormat documentFormatFromQVariant(const QVariant& value)
{
    return load<DocumentFormat>(value, [](const QVariant& plain) {
        const QVariantMap m = Reader::map(plain, "");
        return DocumentFormat { Reader::enumeration<DocumentOrientation>(
            Reader::key(m, "orientation", ""), std::array<const char*, 2> { "portrait", "landscape" }, "orientation") };
    });
}

DocumentRow documentRowFromQVariant(const QVariant& value)
{
    return load<DocumentRow>(value, [](const QVariant& plain) {
        // Like every list argument of the script API, the argument itself must be a list.
        if (plain.userType() != QMetaType::QVariantList) {
            Reader::fail("", plain);
        }
        return Reader::row(plain, "");
    });
}

DocumentRows documentRowsFromQVariant(const QVariant& value)
{
    return load<DocumentRows>(value, [](const QVariant& plain) {
        if (plain.userType() != QMetaType::QVariantList) {
            Reader::fail("", plain);
        }
        DocumentRows rows;
        const QVariantList list = plain.toList();
        rows.reserve(static_cast<std::size_t>(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            std::string position = "[";
            position += std::to_string(i);
            position += ']';
            rows.push_back(Reader::row(list[i], position));
        }
        return rows;
    });
}

} // namespace kelo::backend::detail
