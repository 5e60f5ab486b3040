// The gathering layer under plain connections: the frames it writes itself and the bytes the
// WebSocket layer writes through it reach the peer whole, in order, and a turn's frames leave
// in one send.
#include "server/game/gathering_socket.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>

#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
using Local = asio::local::stream_protocol::socket;
using sicbo::server::game::GatheringSocket;

struct Frame {
    int opcode = 0;
    bool fin = false;
    bool masked = false;
    std::string payload;
};

// Reads server frames (unmasked) off the raw bytes.
std::vector<Frame> ParseFrames(const std::string& bytes) {
    std::vector<Frame> frames;
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
        Frame f;
        auto b0 = static_cast<unsigned char>(bytes[at]);
        auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        f.fin = (b0 & 0x80) != 0;
        f.opcode = b0 & 0x0F;
        f.masked = (b1 & 0x80) != 0;
        uint64_t n = b1 & 0x7F;
        at += 2;
        int extra = n == 126 ? 2 : n == 127 ? 8 : 0;
        if (extra) {
            n = 0;
            for (int i = 0; i < extra; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
            at += extra;
        }
        if (at + n > bytes.size()) break;
        f.payload = bytes.substr(at, n);
        at += n;
        frames.push_back(std::move(f));
    }
    EXPECT_EQ(at, bytes.size()) << "bytes left over after the last whole frame";
    return frames;
}

size_t FrameBytes(size_t payload) { return payload + (payload < 126 ? 2 : payload <= 0xFFFF ? 4 : 10); }

struct Pair {
    asio::io_context io{1};
    Local a{io}, b{io};
    std::string received;
    Pair() { asio::local::connect_pair(a, b); }
    // The far end reads this many bytes while the loop runs (a big frame does not fit the
    // socket's buffer, so the reading has to go along with the writing).
    void Expect(size_t bytes) {
        asio::async_read(b, asio::dynamic_buffer(received), asio::transfer_exactly(bytes),
                         [](boost::system::error_code ec, size_t) { EXPECT_FALSE(ec) << ec.message(); });
    }
};

TEST(GatheringSocket, FramesOfEveryLengthFormArriveWholeAndInOrder) {
    Pair p;
    auto layer = std::make_unique<GatheringSocket<Local>>(std::move(p.a));
    // The three length forms of a frame header, and their edges.
    const std::vector<size_t> sizes = {0, 5, 125, 126, 65535, 65536, 200000};
    size_t total = 0;
    for (size_t n : sizes) total += FrameBytes(n);
    p.Expect(total);
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::string payload(sizes[i], static_cast<char>('a' + i));
        ASSERT_TRUE(layer->AppendTextFrame(payload));
    }
    // Nothing has gone yet: the frames of this turn leave together once it ends.
    EXPECT_EQ(layer->queuedBytes(), total);
    p.io.run();
    EXPECT_EQ(layer->queuedBytes(), 0u);
    auto frames = ParseFrames(p.received);
    ASSERT_EQ(frames.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_TRUE(frames[i].fin);
        EXPECT_FALSE(frames[i].masked);
        EXPECT_EQ(frames[i].opcode, 1);
        EXPECT_EQ(frames[i].payload, std::string(sizes[i], static_cast<char>('a' + i)));
    }
}

TEST(GatheringSocket, BytesWrittenThroughTheLayerKeepTheirPlaceBetweenFrames) {
    Pair p;
    auto layer = std::make_unique<GatheringSocket<Local>>(std::move(p.a));
    // A control frame as the WebSocket layer would write it (a close with code 1000).
    const std::string close = std::string("\x88\x02\x03\xe8", 4);
    p.Expect(FrameBytes(5) + close.size() + FrameBytes(6));
    ASSERT_TRUE(layer->AppendTextFrame("first"));
    bool written = false;
    layer->async_write_some(asio::buffer(close), [&](boost::system::error_code ec, size_t n) {
        EXPECT_FALSE(ec);
        EXPECT_EQ(n, close.size());
        written = true;
    });
    ASSERT_TRUE(layer->AppendTextFrame("second"));
    p.io.run();
    EXPECT_TRUE(written);
    auto frames = ParseFrames(p.received);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].payload, "first");
    EXPECT_EQ(frames[1].opcode, 8);
    EXPECT_EQ(frames[1].payload, std::string("\x03\xe8", 2));
    EXPECT_EQ(frames[2].payload, "second");
}

TEST(GatheringSocket, AFailedSendRefusesLaterFrames) {
    Pair p;
    auto layer = std::make_unique<GatheringSocket<Local>>(std::move(p.a));
    p.b.close();  // the peer is gone: the send fails
    ASSERT_TRUE(layer->AppendTextFrame("lost"));
    p.io.run();
    EXPECT_FALSE(layer->AppendTextFrame("after"));
}

}  // namespace
