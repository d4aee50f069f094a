/*
 * Checks the framing and the hello message that a simulator and its tools exchange, on byte arrays
 * alone, without a socket. Frames are built by the encoder, joined or damaged, then fed to a
 * decoder that is polled until it stops returning frames. Hello payloads are encoded, patched at
 * fixed offsets and decoded again. The row functions supply the broken inputs, and the test of the
 * same name expects a refusal.
 */
#include "devsim/protocol/DevsimFrameDecoder.h"

#include <QTest>

using namespace pinkeys;

class DevsimProtocolTest : public QObject {
    Q_OBJECT
private slots:
    void framesSurviveAnySplit();
    void malformedHeadersEndTheStream_data();
    void malformedHeadersEndTheStream();
    void encodeRefusesEmptyAndOversizedPayloads();
    void helloRoundTrip();
    void helloRejects_data();
    void helloRejects();
};

void DevsimProtocolTest::framesSurviveAnySplit() {
    // 65 is 0x41, so the header checked below is type 2, then the length with its low byte first:
    // 0x41, 0x00.
    const QByteArray a = encodeDevsimFrame(DevsimFrameType::InputReport, QByteArray(65, '\x23'));
    const QByteArray b =
        encodeDevsimFrame(DevsimFrameType::OutputReport, QByteArray(kDevsimMaxPayload, '\0'));
    const QByteArray c = encodeDevsimFrame(DevsimFrameType::Hello, QByteArray("x"));
    QCOMPARE(a.left(3), QByteArray("\x02\x41\x00", 3));
    const QByteArray stream = a + b + c;
    // Chunks of 1 and 2 split even the three-byte header; 5000 is longer than the whole stream, so
    // one feed completes three frames.
    for (int chunk : {1, 2, 3, 7, 64, 5000}) {
        DevsimFrameDecoder decoder;
        std::vector<DevsimFrame> frames;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            decoder.feed(stream.mid(at, chunk));
            DevsimFrame frame;
            DevsimFrameDecoder::Result result;
            // One feed may complete several frames, so the decoder is drained before the next
            // chunk. The result that ends the loop must ask for more bytes, not report an error.
            while ((result = decoder.next(frame)) == DevsimFrameDecoder::Result::Frame)
                frames.push_back(frame);
            QCOMPARE(result, DevsimFrameDecoder::Result::NeedMore);
        }
        QCOMPARE(frames.size(), 3u);
        QCOMPARE(frames[0].type, DevsimFrameType::InputReport);
        QCOMPARE(frames[0].payload, QByteArray(65, '\x23'));
        QCOMPARE(frames[1].payload.size(), kDevsimMaxPayload);
        QCOMPARE(frames[2].type, DevsimFrameType::Hello);
        QCOMPARE(decoder.buffered(), 0);
    }
}

void DevsimProtocolTest::malformedHeadersEndTheStream_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The explicit sizes keep the zero bytes, which would otherwise end the literal.
    QTest::newRow("type 0") << QByteArray("\x00\x01\x00x", 4);
    QTest::newRow("type 4") << QByteArray("\x04\x01\x00x", 4);
    QTest::newRow("empty payload") << QByteArray("\x02\x00\x00", 3);
    // The length reads 0x0401 = 1025. No payload follows, so the header alone has to be refused.
    QTest::newRow("payload too long") << QByteArray("\x02\x01\x04", 3);
    QTest::newRow("length 0xFFFF") << QByteArray("\x03\xFF\xFF", 3);
    QTest::newRow("after a good frame")
        << encodeDevsimFrame(DevsimFrameType::OutputReport, QByteArray("\0", 1)) +
               QByteArray("\xF0\x00\x00", 3);
}

void DevsimProtocolTest::malformedHeadersEndTheStream() {
    QFETCH(QByteArray, bytes);
    DevsimFrameDecoder decoder;
    decoder.feed(bytes);
    DevsimFrame frame;
    DevsimFrameDecoder::Result result;
    while ((result = decoder.next(frame)) == DevsimFrameDecoder::Result::Frame) {
    }
    QCOMPARE(result, DevsimFrameDecoder::Result::Malformed);
    // The error is final: a valid frame fed afterwards is neither decoded nor kept in the buffer.
    decoder.feed(encodeDevsimFrame(DevsimFrameType::InputReport, QByteArray("ok")));
    QCOMPARE(decoder.next(frame), DevsimFrameDecoder::Result::Malformed);
    QCOMPARE(decoder.buffered(), 0);
}

void DevsimProtocolTest::encodeRefusesEmptyAndOversizedPayloads() {
    QVERIFY(encodeDevsimFrame(DevsimFrameType::InputReport, {}).isEmpty());
    QVERIFY(
        encodeDevsimFrame(DevsimFrameType::InputReport, QByteArray(kDevsimMaxPayload + 1, 'x')).isEmpty());
}

void DevsimProtocolTest::helloRoundTrip() {
    DevsimHello hello{0x5131, 0x2019, 9, 63, QStringLiteral("序列-1")};
    QCOMPARE(decodeDevsimHello(encodeDevsimHello(hello)), hello);
    // A serial longer than a USB string descriptor is cut on a character boundary.
    hello.serialNumber = QStringLiteral("a") + QString(60, QChar(0x4E2D));
    // "a" takes 1 byte and U+4E2D takes 3 in UTF-8. 41 of them make 1 + 123 = 124 bytes; a 42nd
    // would make 127, over the limit of 126.
    const auto cut = decodeDevsimHello(encodeDevsimHello(hello));
    QVERIFY(cut);
    QCOMPARE(cut->serialNumber, QStringLiteral("a") + QString(41, QChar(0x4E2D)));
}

void DevsimProtocolTest::helloRejects_data() {
    QTest::addColumn<QByteArray>("payload");
    const QByteArray good = encodeDevsimHello({0x5131, 0x2019, 65, 65, QStringLiteral("AB")});
    auto patched = [&](int at, char value) {
        QByteArray p = good;
        p[at] = value;
        return p;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("magic") << patched(0, 'X');
    QTest::newRow("version") << patched(4, 2);
    QTest::newRow("input length 0") << patched(9, 0).replace(10, 1, "\0", 1);
    // Low byte 0x01 and high byte 0x04 give 1 + 4 * 256 = 1025.
    QTest::newRow("output length 1025") << patched(11, 0x01).replace(12, 1, "\x04", 1);
    QTest::newRow("serial longer than said") << good + "C";
    QTest::newRow("serial shorter than said") << good.chopped(1);
    // Byte 13 is the serial's length and the text starts at 14. Both say 127 here, so the limit is
    // what fails, not a mismatch.
    QTest::newRow("serial over 126 bytes") << patched(13, 127).left(14) + QByteArray(127, 'a');
    QTest::newRow("serial not utf-8") << patched(good.size() - 1, '\xFF');
    // 0xE4 opens a three-byte UTF-8 character, but the stated length ends after that byte.
    QTest::newRow("serial cut in a character") << patched(13, 1).left(14) + "\xE4";
}

void DevsimProtocolTest::helloRejects() {
    QFETCH(QByteArray, payload);
    QVERIFY(!decodeDevsimHello(payload));
}

QTEST_GUILESS_MAIN(DevsimProtocolTest)
#include "TestDevsimProtocol.moc"
