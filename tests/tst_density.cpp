#include "platform/jpeg.h"
#include "platform/x11connection.h"
#include "xwindows.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>

// The shipped program on screens of other densities, as the desktop tells
// them to it: Qt's own scale factors, or the dots per inch in the X
// resources (Xft.dpi), as desktops set them at 150 % and 200 %. Whatever they
// say, the window's inside is 1000 x 500 screen pixels and shows each frame
// pixel for pixel. Everything is read from outside the program, over an X
// connection of the test's own.
class TestDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onePixelPerFramePixel_data();
    void onePixelPerFramePixel();

private:
    void setResources(const QByteArray &resources);
    QImage screenPixels(QPoint origin, QSize size);
    int shownSlot(xcb_window_t window);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::array<QImage, 9> m_frames; // slots 1 to 8
};

namespace {

template<typename T>
platform::X11Reply<T> reply(T *value)
{
    return platform::X11Reply<T>(value);
}

} // namespace

void TestDensity::initTestCase()
{
    m_connection = xcb_connect(nullptr, nullptr);
    QVERIFY(m_connection && !xcb_connection_has_error(m_connection));
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    for (int slot = 1; slot <= 8; ++slot) {
        QFile file(QStringLiteral(":/frames/frame%1.jpg").arg(slot));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        m_frames[slot] = platform::decodeJpeg(file.readAll(), &error);
        QVERIFY2(!m_frames[slot].isNull(), qPrintable(error));
    }
}

void TestDensity::cleanupTestCase()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// The X resources that programs read at start, Xft.dpi among them; empty
// removes them.
void TestDensity::setResources(const QByteArray &resources)
{
    if (resources.isEmpty())
        xcb_delete_property(m_connection, m_root, XCB_ATOM_RESOURCE_MANAGER);
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()),
                            resources.constData());
    // Done before any program started after this reads them.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

QImage TestDensity::screenPixels(QPoint origin, QSize size)
{
    const auto image = reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root,
                      static_cast<int16_t>(origin.x()), static_cast<int16_t>(origin.y()),
                      static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()),
                      ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) != size.width() * size.height() * 4)
        return {};
    // The test screen stores 32 bits a pixel, blue in the lowest byte, as
    // QImage::Format_RGB32 does, whose comparison ignores the highest byte.
    return QImage(xcb_get_image_data(image.get()), size.width(), size.height(),
                  QImage::Format_RGB32)
        .copy();
}

// The slot whose frame the screen shows pixel for pixel inside the window,
// or 0.
int TestDensity::shownSlot(xcb_window_t window)
{
    const auto place = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!place)
        return 0;
    const QImage shown = screenPixels(QPoint(place->dst_x, place->dst_y), m_frames[1].size());
    for (int slot = 1; slot <= 8; ++slot) {
        if (shown == m_frames[slot])
            return slot;
    }
    return 0;
}

void TestDensity::onePixelPerFramePixel_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("resources");

    QTest::newRow("scale factor 2") << QStringList{"QT_SCALE_FACTOR=2"} << QByteArray();
    QTest::newRow("scale factor 1.5") << QStringList{"QT_SCALE_FACTOR=1.5"} << QByteArray();
    QTest::newRow("screen scale factor 2")
        << QStringList{"QT_SCREEN_SCALE_FACTORS=2"} << QByteArray();
    QTest::newRow("192 dots per inch, a screen at 200 %")
        << QStringList() << QByteArray("Xft.dpi:\t192\n");
    QTest::newRow("144 dots per inch, a screen at 150 %")
        << QStringList() << QByteArray("Xft.dpi:\t144\n");
    QTest::newRow("192 dots per inch with scaling asked for")
        << QStringList{"QT_ENABLE_HIGHDPI_SCALING=1"} << QByteArray("Xft.dpi:\t192\n");
}

void TestDensity::onePixelPerFramePixel()
{
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, resources);

    setResources(resources);
    QProcess program;
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment)
        settings.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    program.setProcessEnvironment(settings);
    program.start(QStringLiteral(MORVEK_APP));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
        setResources({});
    });
    QVERIFY(program.waitForStarted());

    std::optional<xcb_window_t> shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = xwindows::shownWindowOf(m_connection, program.processId())).has_value(), 20'000);
    const xcb_window_t window = *shown;

    const auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    QVERIFY(geometry);
    QCOMPARE(QSize(geometry->width, geometry->height), QSize(1000, 500));

    // The window manager may still move the window once it has framed it,
    // so its inside is looked for anew each time.
    QTRY_VERIFY_WITH_TIMEOUT(shownSlot(window) != 0, 20'000);
}

QTEST_GUILESS_MAIN(TestDensity)
#include "tst_density.moc"
