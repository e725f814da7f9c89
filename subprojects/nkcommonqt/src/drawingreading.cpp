/*
 * Parses SVG data in one pass, after inflating it when it starts as gzip, and gathers its embedded
 * pictures, its gradient counts and the first reference that leads outside the data. The same pass
 * writes the tokens back out, with a one-pixel PNG in place of each base64 picture, so that the
 * copy renders without decoding them. The token loop fills one shared result and stops at the end
 * of the text, at the first XML error or once something outside is recorded; in the last two cases
 * the copy is cut short.
 */
#include "drawingreading.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>

namespace nkcommonqt::images {

namespace {

// The text of gzip data as the reader inflates it: member after member, up
// to the end of the data or the first damage; nothing when it is more than
// the limit.
std::optional<QByteArray> inflated(const QByteArray& data)
{
    z_stream stream {};
    // 16 + the largest window: gzip framing.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        // Without a working inflater the text is empty and is parsed as such; nullopt stands for
        // the limit alone.
        return QByteArray();
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    QByteArray text;
    constexpr int chunk = 1 << 16;
    bool tooFar = false;
    while (true) {
        const int had = text.size();
        // Checked before the buffer grows again, so the text passes the limit by at most one chunk
        // of 65536 bytes, whatever size the data would expand to.
        if (had > maxInflatedDrawingBytes) {
            tooFar = true;
            break;
        }
        text.resize(had + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + had);
        stream.avail_out = chunk;
        const int status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the unused part of the chunk: with 65536 bytes held before and 65000 left
        // over, 536 were written and the size becomes 66072.
        text.resize(had + chunk - static_cast<int>(stream.avail_out));
        if (status == Z_STREAM_END) {
            // Input left after a finished member is taken for another member: the reset keeps
            // next_in and avail_in, so inflation goes on right behind the first.
            if (stream.avail_in == 0 || inflateReset(&stream) != Z_OK) {
                break;
            }
        } else if (status != Z_OK) {
            // Input that ends inside a member arrives here as Z_BUF_ERROR, damage as another
            // error; the text inflated until then is kept.
            break;
        }
    }
    inflateEnd(&stream);
    // The last chunk can pass the limit just as the stream ends, when the check at the top of the
    // loop no longer runs.
    if (tooFar || text.size() > maxInflatedDrawingBytes) {
        return std::nullopt;
    }
    return text;
}

bool isImageElement(const QStringRef& name)
{
    return name.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
}

// xlink:href is the one the reader takes; any other prefix, or none, is
// taken as well, so that no spelling of a reference passes unseen.
bool isReference(const QStringRef& qualifiedName)
{
    // Without a colon this is -1 and the whole name is compared; in xlink:href it is 5, and the
    // comparison starts at 6.
    const int colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

// A PNG of one pixel.
const QString& onePixel()
{
    static const QString url = QStringLiteral(
        "data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    return url;
}

// The file an xml-stylesheet instruction names, as the reader finds it.
QString styleSheetFile(const QString& instruction)
{
    // Inverted greediness ends .+ at the first closing quote, so href="a.css" type="text/css"
    // gives a.css.
    static const QRegularExpression file(
        QStringLiteral("href=\\\"(.+)\\\""), QRegularExpression::InvertedGreedinessOption);
    const QString name = file.match(instruction).captured(1);
    // An instruction without such an href is reported whole.
    return name.isEmpty() ? instruction : name;
}

// Fills a result that the caller owns and that must outlive the reader, since the writer appends
// straight to its withoutPictures.
class Reader {
public:
    explicit Reader(DrawingReading& reading)
        : m_reading(reading)
        , m_writer(&m_reading.withoutPictures)
    {
    }

    void read(const QByteArray& text)
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&buffer);
        // With namespaces processed, an undeclared prefix would be an error and end the reading
        // early.
        xml.setNamespaceProcessing(false);
        // A drawing that refers outside is refused: nothing after it matters.
        while (!xml.atEnd() && !m_reading.outside) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartDocument:
                m_writer.writeStartDocument();
                break;
            case QXmlStreamReader::EndDocument:
                m_writer.writeEndDocument();
                break;
            case QXmlStreamReader::DTD:
                // Either sign is enough, a parsed declaration or the bare word in the text of the
                // document type.
                if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("ENTITY"))) {
                    outside(QStringLiteral("<!ENTITY"));
                }
                m_writer.writeDTD(xml.text().toString());
                break;
            case QXmlStreamReader::StartElement:
                startElement(xml);
                break;
            case QXmlStreamReader::EndElement:
                m_writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (xml.isCDATA()) {
                    m_writer.writeCDATA(xml.text().toString());
                } else {
                    m_writer.writeCharacters(xml.text().toString());
                }
                break;
            case QXmlStreamReader::Comment:
                m_writer.writeComment(xml.text().toString());
                break;
            case QXmlStreamReader::EntityReference:
                m_writer.writeEntityReference(xml.name().toString());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                if (xml.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
                    outside(styleSheetFile(xml.processingInstructionData().toString()), true);
                } else {
                    m_writer.writeProcessingInstruction(
                        xml.processingInstructionTarget().toString(), xml.processingInstructionData().toString());
                }
                break;
            default:
                break;
            }
        }
    }

private:
    void outside(const QString& what, bool styleSheet = false)
    {
        // The first finding stays, together with its flag: startElement goes on through the
        // remaining attributes after it has found one.
        if (!m_reading.outside) {
            m_reading.outside = what;
            m_reading.styleSheet = styleSheet;
        }
    }

    void startElement(const QXmlStreamReader& xml)
    {
        m_writer.writeStartElement(xml.qualifiedName().toString());
        countGradient(xml);
        const bool image = isImageElement(xml.name());
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (!image || !isReference(attribute.qualifiedName())) {
                m_writer.writeAttribute(attribute);
                continue;
            }
            const QString value = attribute.value().toString().trimmed();
            if (value.isEmpty()) {
                m_writer.writeAttribute(attribute);
            } else if (!value.startsWith(QLatin1String("data:"))) {
                outside(value);
            } else if (const int at = value.lastIndexOf(QLatin1String("base64,")); at != -1) {
                // The marker has 7 characters: in "data:image/png;base64,iVBO" it is at 15, so the
                // picture's text starts at 22.
                m_reading.pictures.push_back(QByteArray::fromBase64(value.mid(at + 7).toLatin1()));
                m_writer.writeAttribute(attribute.qualifiedName().toString(), onePixel());
            } else {
                m_writer.writeAttribute(attribute);
            }
        }
    }

    void countGradient(const QXmlStreamReader& xml)
    {
        const QStringRef name = xml.name();
        if (name == QLatin1String("stop")) {
            ++m_reading.gradientStops;
        } else if (name == QLatin1String("linearGradient") || name == QLatin1String("radialGradient")) {
            const auto attributes = xml.attributes();
            if (std::any_of(attributes.begin(), attributes.end(),
                    [](const QXmlStreamAttribute& a) { return isReference(a.qualifiedName()); })) {
                // A gradient counts once here, however many href attributes it has.
                ++m_reading.referringGradients;
            }
        }
    }

    // Must stay declared before m_writer, whose initialiser uses it.
    DrawingReading& m_reading;
    QXmlStreamWriter m_writer;
};

} // namespace

DrawingReading readDrawing(const QByteArray& data)
{
    DrawingReading reading;
    QByteArray text = data;
    if (data.startsWith("\x1f\x8b")) {
        auto whole = inflated(data);
        if (!whole) {
            reading.inflatesTooFar = true;
            return reading;
        }
        text = std::move(*whole);
    }
    Reader(reading).read(text);
    return reading;
}

} // namespace nkcommonqt::images
