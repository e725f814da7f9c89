// Image data are looked at as their readers will read them, and nothing of
// them is decoded for it.
#include "imagebytes.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <nkcommonqt/images/imagedatafault.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using nkcommonqt::images::ImageDataFault;
using nkcommonqt::images::imageDataFault;
using nkcommonqt::testing::gzipped;
using nkcommonqt::testing::PngColour;
using nkcommonqt::testing::pngHeader;

// A complete, decodable picture for the cases that must pass, unlike pngHeader(), whose file holds
// no pixels.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What is written to the standard error while it lives: the PNG decoder
// writes there that it fails on the data chunk of pngHeader, so a look that
// decodes the picture shows.
class StandardError {
public:
    // The descriptor itself is redirected, so text written by C libraries is caught too. The file
    // is opened first because handle() needs an open file; the flush sends what is already
    // buffered to the old target, and dup() keeps that target for restore().
    StandardError()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Puts the stream back when take() was not reached; after take() it changes nothing.
    ~StandardError() { restore(); }
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;

    // Ends the capture and gives its text. The redirected descriptor shares the file's position,
    // which stands behind the last write, so the file is rewound before reading.
    std::string take()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll().toStdString();
    }

private:
    // Flushing comes before switching back, or buffered text would miss the file. Setting m_saved
    // to -1 lets a later call, such as the destructor's after take(), do nothing.
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "width=\"10\" height=\"10\">";

// The inner text goes in as it is, without escaping, so cases can pass character references and
// markup on to the parser.
QByteArray drawing(const QByteArray& inner)
{
    return open + inner + "</svg>";
}

// Other attributes can be put ahead through before, which has to end with a space. The reference
// stands in double quotes, so it must not contain one.
QByteArray image(const QByteArray& reference, const QByteArray& before = {})
{
    return "<image " + before + "width=\"10\" height=\"10\" xlink:href=\"" + reference + "\"/>";
}

// The regular spelling of a data URL; cases that test other spellings write theirs out. The nested
// cases feed the result through drawing() and gzipped() again.
QByteArray embedded(const QByteArray& picture, const char* media = "image/svg+xml")
{
    return image("data:" + QByteArray(media) + ";base64," + picture.toBase64());
}

// Each spelling of an embedded picture that the SVG reader decodes is sized
// from the picture's header, in a drawing that comes compressed or
// embedded in another drawing as well.
TEST(ImageDataFault, EmbeddedPicturesAreSizedFromTheirHeadersInEveryFormTheReaderTakes)
{
    const QByteArray huge = pngHeader(30000, 30000, PngColour::grey);
    const QByteArray base64 = huge.toBase64();
    // Guards the next line, which drops the first letter and writes it as a numeric character
    // reference. The data are valid base64 only once that reference is resolved.
    ASSERT_TRUE(base64.startsWith("iVBOR"));
    const QByteArray referenced = drawing(image("data:image/png;base64,&#105;" + base64.mid(1)));
    const QByteArray plain = drawing(image("data:image/png;base64," + base64));
    const QByteArray smallPng = png(20, 20);
    struct Case {
        const char* name;
        QByteArray data;
        QSize declared; // invalid: no fault
    };
    // The drawing without a width and height of its own embeds a picture of just 20 x 20, yet
    // 20000 x 9000 is expected: there the size follows from the area the image element covers. The
    // two small-picture rows show that embedding or compressing alone is no fault.
    const std::vector<Case> cases {
        { "data URL", plain, { 30000, 30000 } },
        { "no semicolon before base64", drawing(image("data:image/png,base64," + base64)), { 30000, 30000 } },
        { "comma in the media type", drawing(image("data:image/png,x;base64," + base64)), { 30000, 30000 } },
        { "character reference in the data", referenced, { 30000, 30000 } },
        { "character reference in a nested drawing", drawing(embedded(referenced)), { 30000, 30000 } },
        { "gzipped drawing", gzipped(plain), { 30000, 30000 } },
        { "gzipped drawing in a drawing", drawing(embedded(gzipped(referenced))), { 30000, 30000 } },
        { "gzipped drawing nested in a gzipped drawing", gzipped(drawing(embedded(gzipped(plain)))), { 30000, 30000 } },
        { "drawing as large as the picture it shows",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image x=\"0\" "
            "y=\"0\" width=\"20000\" height=\"9000\" xlink:href=\"data:image/png;base64,"
                + smallPng.toBase64() + "\"/></svg>",
            { 20000, 9000 } },
        { "small picture", drawing(embedded(smallPng, "image/png")), {} },
        { "gzipped drawing of a small picture", gzipped(drawing(image("data:image/png,base64," + smallPng.toBase64()))),
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, begun just before the look and ended by take() right after
        // it, so no text carries over between cases.
        StandardError written;
        const std::optional<ImageDataFault> fault = imageDataFault(c.data);
        EXPECT_EQ(written.take().find("libpng"), std::string::npos) << "the picture was decoded";
        if (!c.declared.isValid()) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        if (!fault) {
            ADD_FAILURE() << "not refused";
            continue;
        }
        EXPECT_EQ(fault->kind, ImageDataFault::Kind::tooManyPixels);
        EXPECT_EQ(fault->size, c.declared);
    }
}

// Whatever the drawing's text looks like, a picture or style sheet it
// names outside its data is found, by the name its reader would load.
TEST(ImageDataFault, ReferencesOutsideTheDataAreFoundHoweverTheDrawingIsSpelt)
{
    // Neither file is ever created: the folder only supplies absolute paths, so a reference has to
    // be found from the text alone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("secret.png")).toUtf8();
    const QByteArray sheet = folder.filePath(QStringLiteral("style.css")).toUtf8();
    const QByteArray referring = drawing(image(path));
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray reference; // empty: no fault
        ImageDataFault::Kind kind = ImageDataFault::Kind::outsideReference;
    };
    // In the row with character references the leading slash is written as one, and mid(1) drops
    // the original. The document type row has an image element with no reference at all; its value
    // comes from the declared default. For the entity row the expected reference is the start of
    // the declaration, not the path behind it.
    const std::vector<Case> cases {
        { "path", referring, path },
        { "'>' in an earlier attribute", drawing(image(path, "id=\"a>b\" ")), path },
        { "'>' in an earlier element's attribute", drawing("<g id=\"x>\">" + image(path) + "</g>"), path },
        { "character references in the path", drawing(image("&#47;" + path.mid(1))), path },
        { "gzipped drawing", gzipped(referring), path },
        { "gzipped drawing in a drawing", drawing(embedded(gzipped(referring))), path },
        { "drawing without a semicolon in a drawing",
            drawing(image("data:image/svg+xml,base64," + referring.toBase64())), path },
        { "href of another prefix", drawing("<image width=\"10\" height=\"10\" a:href=\"" + path + "\"/>"), path },
        { "default of the document type",
            "<!DOCTYPE svg [<!ATTLIST image xlink:href CDATA \"" + path + "\">]>"
                + drawing("<image width=\"10\" height=\"10\"/>"),
            path },
        { "style sheet", "<?xml-stylesheet type=\"text/css\" href=\"" + sheet + "\"?>" + drawing(""), sheet,
            ImageDataFault::Kind::outsideStyleSheet },
        { "entity declaration in a gzipped drawing",
            gzipped("<!DOCTYPE svg [<!ENTITY p \"" + path + "\">]>" + drawing(image("&p;"))), "<!ENTITY" },
        { "embedded picture", drawing(embedded(png(4, 4), "image/png")), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageDataFault> fault = imageDataFault(c.data);
        if (c.reference.isEmpty()) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        if (!fault) {
            ADD_FAILURE() << "not refused";
            continue;
        }
        EXPECT_EQ(fault->kind, c.kind);
        EXPECT_EQ(fault->reference.toStdString(), c.reference.toStdString());
    }
}

} // namespace
