/*
 * Tests RequestFramer, which cuts a byte stream into request frames. Push adds bytes and returns
 * every frame it completes, in order. Pending tells whether bytes are held, and Flush hands over
 * the held bytes once the line has gone silent and empties the framer. The tests cover requests
 * split at every point, several frames in one chunk, noise and truncated frames ahead of a
 * request, frames of unknown length that end at the silence, and a cap on what is held.
 */
#include <gtest/gtest.h>

#include "sim/RequestFramer.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ReadRequest;
using testing::Sealed;
using testing::WriteManyRequest;
using testing::WriteRequest;

std::vector<FrameBytes> Push(RequestFramer& framer, const Bytes& bytes) {
    return framer.Push(bytes.data(), bytes.size());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(RequestFramer, EachRequestWhateverTheChunks) {
    for (const Bytes& request : {ReadRequest(0x8000, 32), WriteRequest(0x800C, 0x40),
                                 WriteManyRequest(0x8014, {1, 2, 3, 4, 5, 6, 7, 8})}) {
        // The cut runs from 0 to the full size, so either push may be empty.
        for (std::size_t cut = 0; cut <= request.size(); ++cut) {
            RequestFramer framer;
            const auto first = framer.Push(request.data(), cut);
            const auto second = framer.Push(request.data() + cut, request.size() - cut);
            // Across both pushes exactly one frame must come out, and nothing may be left pending.
            ASSERT_EQ(first.size() + second.size(), 1u) << cut;
            EXPECT_EQ(first.empty() ? second[0] : first[0], request) << cut;
            EXPECT_FALSE(framer.Pending());
        }
    }
}

TEST(RequestFramer, SeveralRequestsInOneChunkInOrder) {
    RequestFramer framer;
    const Bytes a = ReadRequest(0x8000, 32), b = WriteManyRequest(0x8001, {1, 2}), c = WriteRequest(0x8006, 3);
    const auto frames = Push(framer, Join({a, b, c}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b);
    EXPECT_EQ(frames[2], c);
}

TEST(RequestFramer, NoiseAndACutOffRequestAreSlidOver) {
    const Bytes request = ReadRequest(0x8000, 32);
    const Bytes cutOff(request.begin(), request.begin() + 5);
    // The prefixes are noise and a request cut off after 5 bytes. The framer must slide over each
    // one and return only the whole request.
    const Bytes prefixes[] = {Hex("FF"), Hex("00 01 55"), cutOff, Join({cutOff, Hex("01")})};
    for (const Bytes& prefix : prefixes) {
        RequestFramer framer;
        const auto frames = Push(framer, Join({prefix, request}));
        ASSERT_EQ(frames.size(), 1u) << prefix.size();
        EXPECT_EQ(frames[0], request);
    }
}

// The framer cannot size a 0x2B frame, so it holds the frame until Flush.
TEST(RequestFramer, UnknownFunctionsEndAtTheSilence) {
    RequestFramer framer;
    const Bytes identification = Sealed(Hex("01 2B 0E 01 00"));
    EXPECT_TRUE(Push(framer, identification).empty());
    EXPECT_TRUE(framer.Pending());
    EXPECT_EQ(framer.Flush(), identification);
    EXPECT_FALSE(framer.Pending());
    // The first Flush emptied the framer, so the second returns nothing.
    EXPECT_TRUE(framer.Flush().empty());
}

TEST(RequestFramer, AnIncompleteRequestIsHandedOverAtTheSilence) {
    RequestFramer framer;
    EXPECT_TRUE(Push(framer, Hex("01 03 80")).empty());
    EXPECT_EQ(framer.Flush(), Hex("01 03 80"));
    const Bytes request = ReadRequest(0x8000, 1);
    // After a Flush, the next request is framed from a clean start.
    EXPECT_EQ(Push(framer, request), std::vector<FrameBytes>{request});
}

TEST(RequestFramer, EndlessStreamWithoutSilenceStaysBounded) {
    RequestFramer framer;
    const Bytes noise(1000, 0x2B);
    EXPECT_TRUE(Push(framer, noise).empty());
    // 1000 bytes with no silence leave at most 256 bytes held.
    EXPECT_LE(framer.Flush().size(), 256u);
}

}  // namespace
}  // namespace bldcfg
