#include "viewerdriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

// A long run of the real viewer under a storm of random input: over a million
// ticks, most of them called directly with the event loop running between
// batches, and one stretch of real 1 ms ticks that repaint the window. Built
// with the sanitizers, any memory or undefined-behaviour fault ends the run.
class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void millionTicksUnderARandomStorm();
};

namespace {

constexpr std::uint32_t seed = 20240611;
constexpr int quarters = 4;
constexpr int batchesPerQuarter = 256;
constexpr int ticksPerBatch = 1024;
constexpr int realTicks = 2000; // at 1 ms, before the quarters
// Growth allowed from the first quarter to the last: far less than a few
// bytes kept per tick would add up to over a million ticks.
constexpr long rssToleranceKb = 1024;

// The resident set size of this process.
long rssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        qFatal("Cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    qFatal("No VmRSS in /proc/self/status");
}

// Random user input, from a fixed seed. Every 16-bit key code comes once, in
// a shuffled order, before any comes twice, with the command keys mixed in
// often; 27 never comes, as it ends the program.
class Storm
{
public:
    explicit Storm(Morvek &form)
        : m_form(form)
        , m_random(seed)
    {
        for (int code = std::numeric_limits<qint16>::min(); code <= std::numeric_limits<qint16>::max(); ++code) {
            if (code != 27)
                m_keys.push_back(qint16(code));
        }
        std::shuffle(m_keys.begin(), m_keys.end(), m_random);
    }

    // One key, click or pointer move. Moves over the picture area only keep
    // the tick interval at 1 ms in speed mode.
    void strike(bool overTheAreaOnly)
    {
        const int what = pick(20);
        if (what < 9)
            m_form.Picture1_KeyPress(nextKey());
        else if (what < 11)
            m_form.Picture1_Click();
        else if (overTheAreaOnly)
            m_form.Picture1_MouseMove(Qt::NoButton, Qt::NoModifier, uniform(0, 14.9f), uniform(0, 14.9f));
        else
            m_form.Picture1_MouseMove(buttons(), modifiers(), coordinate(), coordinate());
        ++m_events;
    }

    bool chance(int inEvery) { return pick(inEvery) == 0; }
    long events() const { return m_events; }
    bool everyKeyCame() const { return m_nextKey >= m_keys.size(); }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    float uniform(float from, float to) { return std::uniform_real_distribution<float>(from, to)(m_random); }

    qint16 nextKey()
    {
        // The command keys come often enough to start and stop runs all along.
        static constexpr std::array<char16_t, 6> commands{u'-', u'+', u',', u'/', u'*', u'.'};
        if (chance(4))
            return qint16(commands[std::size_t(pick(int(commands.size())))]);
        if (m_nextKey < m_keys.size())
            return m_keys[m_nextKey++];
        const qint16 code = qint16(pick(65536) - 32768);
        return code == 27 ? 0 : code;
    }

    float coordinate()
    {
        // Far outside, huge, negative and beyond, or anywhere near the window.
        static constexpr std::array extremes{
            0.0f, -0.0f, 1.0f, -1.0f, 14.9550037f, 14.925004f, 1e3f, -1e3f, 1e6f, -1e6f,
            1e30f, -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN,
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN()};
        if (chance(2))
            return extremes[std::size_t(pick(int(extremes.size())))];
        return uniform(-1e4f, 1e4f);
    }

    Qt::MouseButtons buttons()
    {
        static constexpr std::array all{Qt::NoButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        return Qt::MouseButtons(all[std::size_t(pick(4))]) | all[std::size_t(pick(4))];
    }

    Qt::KeyboardModifiers modifiers()
    {
        return Qt::KeyboardModifiers(pick(16) << 25); // shift, control, alt, meta
    }

    Morvek &m_form;
    std::mt19937 m_random;
    std::vector<qint16> m_keys;
    std::size_t m_nextKey = 0;
    long m_events = 0;
};

// What must hold after every tick and every event; empty when all hold, else
// what broke.
QString brokenInvariant(const Morvek &form)
{
    if (shownSlot(form) == 0)
        return QStringLiteral("the picture area shows no frame of slots 1 to 8");
    if (form.m == 1 && form.mm == 1)
        return QStringLiteral("a backward and a forward run are marked at once");
    if (form.Timer1.interval() < 0 || form.Timer1.interval() > platform::TickTimer::maxInterval)
        return QStringLiteral("tick interval %1 out of range").arg(form.Timer1.interval());
    return {};
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The storm played against a shown window, with the invariants checked after
// every tick and every event; the first one broken is kept.
class Soak : public QObject
{
public:
    explicit Soak(Morvek &form)
        : m_form(form)
        , m_storm(form)
    {
        connect(&form.Timer1, &platform::TickTimer::timer, this, [this] {
            ++m_timerTicks;
            check();
        });
        form.Picture1.installEventFilter(&m_painted);
    }

    // Ticks called directly, with input between them.
    void callTicks(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (m_storm.chance(4)) {
                m_storm.strike(false);
                check();
            }
            m_form.Timer1_Timer();
            ++m_calledTicks;
            check();
        }
    }

    // Real ticks from the timer at 1 ms, each one free to repaint the window,
    // with input between them. False if they do not come within a minute.
    bool timerTicks(int count)
    {
        const long until = m_timerTicks + count;
        QEventLoop stretch;
        const auto between = connect(&m_form.Timer1, &platform::TickTimer::timer, this, [&] {
            if (m_storm.chance(4)) {
                m_storm.strike(true);
                check();
            }
            if (m_timerTicks >= until)
                stretch.quit();
        });
        QTimer::singleShot(60'000, &stretch, &QEventLoop::quit);
        m_form.Timer1.setInterval(1);
        stretch.exec();
        disconnect(between);
        return m_timerTicks >= until;
    }

    const QString &fault() const { return m_fault; }
    long calledTicks() const { return m_calledTicks; }
    long timerTicks() const { return m_timerTicks; }
    long events() const { return m_storm.events(); }
    int paints() const { return m_painted.paints; }
    bool everyKeyCame() const { return m_storm.everyKeyCame(); }

private:
    void check()
    {
        if (!m_fault.isEmpty())
            return;
        const QString broken = brokenInvariant(m_form);
        if (!broken.isEmpty())
            m_fault = QStringLiteral("after %1 ticks and %2 events: %3")
                          .arg(m_calledTicks + m_timerTicks)
                          .arg(m_storm.events())
                          .arg(broken);
    }

    Morvek &m_form;
    Storm m_storm;
    PaintCounter m_painted;
    long m_calledTicks = 0;
    long m_timerTicks = 0; // in the stretch, and between batches when the storm set 1 ms
    QString m_fault;
};

} // namespace

void TestSoak::millionTicksUnderARandomStorm()
{
    Morvek form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.v2, 8); // start-up has filled the frame slots
    form.Timer1_Timer();
    Soak soak(form);
    std::printf("soak: seed %u\n", seed);
    QElapsedTimer clock;
    clock.start();

    // The real ticks come first, so that what painting allocates once is in
    // place before the first quarter is measured.
    QVERIFY(soak.timerTicks(realTicks));
    QVERIFY2(soak.fault().isEmpty(), qPrintable(soak.fault()));
    std::printf("soak: %ld real ticks at 1 ms, %d paints, %.1f s\n", soak.timerTicks(), soak.paints(),
                clock.elapsed() / 1000.0);
    QVERIFY(soak.paints() > 0);

    std::array<long, quarters> rss{};
    for (std::size_t quarter = 0; quarter < quarters; ++quarter) {
        for (int batch = 0; batch < batchesPerQuarter; ++batch) {
            soak.callTicks(ticksPerBatch);
            QVERIFY2(soak.fault().isEmpty(), qPrintable(soak.fault()));
            QCoreApplication::processEvents();
        }
        rss[quarter] = rssKb();
        std::printf("soak: quarter %zu: %ld ticks called, %ld events, VmRSS %ld kB, %.1f s\n", quarter + 1,
                    soak.calledTicks(), soak.events(), rss[quarter], clock.elapsed() / 1000.0);
    }
    std::printf("soak: %ld ticks called, %ld real ticks, %ld events, %.1f s\n", soak.calledTicks(),
                soak.timerTicks(), soak.events(), clock.elapsed() / 1000.0);
    std::fflush(stdout);

    QVERIFY2(soak.fault().isEmpty(), qPrintable(soak.fault()));
    QVERIFY(soak.everyKeyCame());
    QVERIFY2(rss.back() - rss.front() <= rssToleranceKb,
             qPrintable(QStringLiteral("VmRSS grew from %1 kB to %2 kB").arg(rss.front()).arg(rss.back())));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
