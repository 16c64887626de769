// Large meshes stream through pieces of a reused buffer on the way out and are
// converted in parallel pieces on the way in; neither may change a byte or a
// number against the whole-file path, at the seams between pieces included.
#include "files/ObjFile.h"
#include "files/StlFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/Parallel.h"

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

struct Mesh {
    std::vector<double> Positions;
    std::vector<uint32_t> Indices;
};

// A strip of `triangles` triangles over a fan of vertices, so corners repeat.
Mesh Strip(size_t triangles) {
    Mesh m;
    for (size_t i = 0; i < triangles + 2; ++i)
        m.Positions.insert(m.Positions.end(), {0.5 * static_cast<double>(i), std::sin(0.01 * i), (i % 2) * 1.25});
    for (size_t t = 0; t < triangles; ++t)
        m.Indices.insert(m.Indices.end(), {uint32_t(t), uint32_t(t + 1 + t % 2), uint32_t(t + 2 - t % 2)});
    return m;
}

TEST(MeshStreaming, StlPiecesJoinToTheWholeFile) {
    const size_t pieceTriangles = StreamPieceBytes / 50;
    for (size_t triangles : {size_t{0}, size_t{1}, pieceTriangles, pieceTriangles + 1, 2 * pieceTriangles + 7}) {
        const Mesh m = Strip(triangles);
        const BytesResult whole = StlFile::BuildStlBinary(m.Positions, m.Indices, "strip");
        ASSERT_TRUE(whole.Ok());
        std::vector<uint8_t> joined;
        size_t pieces = 0;
        Status s = StlFile::WriteStlBinary(m.Positions, m.Indices, "strip", [&](std::span<const uint8_t> piece) {
            EXPECT_LE(piece.size(), StreamPieceBytes);
            joined.insert(joined.end(), piece.begin(), piece.end());
            ++pieces;
            return Status{};
        });
        EXPECT_TRUE(s.Ok());
        EXPECT_EQ(joined, *whole) << triangles << " triangles";
        EXPECT_EQ(pieces, 1 + (triangles + pieceTriangles - 1) / pieceTriangles);
    }
}

TEST(MeshStreaming, StlWriterStopsAtASinkFailureAndWritesNothingForABadMesh) {
    const Mesh m = Strip(StreamPieceBytes / 50 * 3);
    size_t calls = 0;
    Status stopped = StlFile::WriteStlBinary(m.Positions, m.Indices, "x", [&](std::span<const uint8_t>) {
        return ++calls == 2 ? Status(Fail(ErrorKind::IoFailure, "disk full")) : Status{};
    });
    EXPECT_TRUE(stopped.Is(ErrorKind::IoFailure));
    EXPECT_EQ(stopped.Message(), "disk full");
    EXPECT_EQ(calls, 2u);

    Mesh bad = Strip(10);
    bad.Indices.back() = 1000;
    calls = 0;
    Status refused = StlFile::WriteStlBinary(bad.Positions, bad.Indices, "x", [&](std::span<const uint8_t>) {
        ++calls;
        return Status{};
    });
    EXPECT_TRUE(refused.Is(ErrorKind::InvalidData));
    EXPECT_EQ(calls, 0u);
}

// Unusable triangles spread over several pieces of the parallel reader: the
// rest keep their file order and are numbered without gaps, on one thread or many.
TEST(MeshStreaming, StlReadKeepsFileOrderAcrossPieces) {
    const size_t triangles = 150000;
    const Mesh m = Strip(triangles);
    std::vector<uint8_t> file = *StlFile::BuildStlBinary(m.Positions, m.Indices, "strip");
    std::vector<double> expected;
    const float nan = std::nanf("");
    for (size_t t = 0; t < triangles; ++t) {
        uint8_t* record = file.data() + 84 + 50 * t;
        if (t % 9973 == 0 || t == 65535 || t == 65536) {
            std::memcpy(record + 12 + 4 * (t % 9), &nan, 4);
            continue;
        }
        for (int k = 0; k < 9; ++k) {
            float f;
            std::memcpy(&f, record + 12 + 4 * k, 4);
            expected.push_back(f);
        }
    }
    for (unsigned threads : {1u, 8u}) {
        ThreadLimit limit(threads);
        MeshReadResult r = StlFile::ParseStl(file);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r->Positions, expected);
        ASSERT_EQ(r->Indices.size(), expected.size() / 3);
        for (size_t i = 0; i < r->Indices.size(); ++i) ASSERT_EQ(r->Indices[i], i);
        const size_t usable = expected.size() / 9;
        EXPECT_TRUE(StlFile::ParseStl(file, usable).Ok());
        EXPECT_TRUE(StlFile::ParseStl(file, usable - 1).Is(ErrorKind::TooLarge));
    }
}

// The welded OBJ text, piece by piece, across the writer's pieces of lines.
TEST(MeshStreaming, ObjPiecesJoinToTheWholeText) {
    for (size_t triangles : {size_t{0}, size_t{3}, size_t{70000}}) {
        Mesh m = Strip(triangles);
        // Twins of the first positions, so the writer welds.
        for (size_t i = 0; i < 3 && triangles > 0; ++i) {
            m.Positions.insert(m.Positions.end(), m.Positions.begin() + 3 * i, m.Positions.begin() + 3 * i + 3);
            m.Indices.push_back(static_cast<uint32_t>(m.Positions.size() / 3 - 1));
        }
        const TextResult whole = ObjFile::BuildObjAscii(m.Positions, m.Indices, "strip");
        ASSERT_TRUE(whole.Ok());
        std::string joined;
        Status s = ObjFile::WriteObjAscii(m.Positions, m.Indices, "strip", [&](std::span<const uint8_t> piece) {
            joined.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return Status{};
        });
        EXPECT_TRUE(s.Ok());
        EXPECT_EQ(joined, *whole) << triangles << " triangles";
        const MeshReadResult back = ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(joined.data()), joined.size()});
        ASSERT_TRUE(back.Ok());
        EXPECT_EQ(back->Indices.size(), m.Indices.size() / 3 * 3);
        EXPECT_EQ(back->Positions.size(), 3 * (triangles == 0 ? 0 : triangles + 2));
    }
    size_t calls = 0;
    const Mesh m = Strip(200000);
    Status stopped = ObjFile::WriteObjAscii(m.Positions, m.Indices, "x", [&](std::span<const uint8_t>) {
        return ++calls == 3 ? Status(Fail(ErrorKind::IoFailure, "disk full")) : Status{};
    });
    EXPECT_TRUE(stopped.Is(ErrorKind::IoFailure));
    EXPECT_EQ(calls, 3u);
}

// A text of several megabytes is read in runs of lines in parallel; relative
// and absolute references across the runs, and vertices left out for not being
// finite, must give the mesh a line-by-line read gives.
TEST(MeshStreaming, ObjReadResolvesReferencesAcrossRuns) {
    std::string text;
    std::vector<double> expectedPositions;
    std::vector<uint32_t> expectedIndices;
    std::vector<int64_t> storedOf;  // per vertex record
    for (int i = 0; i < 200000; ++i) {
        const bool finite = i % 997 != 5;
        text += finite ? "v " + std::to_string(i) + " 0.5 -" + std::to_string(i % 7) + "\n" : "v nan 0 0\n";
        storedOf.push_back(finite ? static_cast<int64_t>(expectedPositions.size() / 3) : -1);
        if (finite) expectedPositions.insert(expectedPositions.end(), {double(i), 0.5, -double(i % 7)});
        if (i >= 2 && i % 3 == 2) {
            // One face by relative references, one by absolute ones reaching far back.
            const int64_t rel[3] = {i - 2, i - 1, i};
            const int64_t abs[3] = {i / 2, i - 1, i};
            text += "f -3 -2 -1\nf " + std::to_string(abs[0] + 1) + "/1 " + std::to_string(abs[1] + 1) + " " +
                    std::to_string(abs[2] + 1) + "\n";
            for (const int64_t* face : {rel, abs}) {
                std::vector<uint32_t> kept;
                for (int c = 0; c < 3; ++c)
                    if (storedOf[face[c]] >= 0) kept.push_back(static_cast<uint32_t>(storedOf[face[c]]));
                if (kept.size() == 3) expectedIndices.insert(expectedIndices.end(), kept.begin(), kept.end());
            }
        }
    }
    ASSERT_GT(text.size(), size_t{3} << 20);
    for (unsigned threads : {1u, 8u}) {
        ThreadLimit limit(threads);
        const MeshReadResult r = ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r->Positions, expectedPositions) << threads << " threads";
        EXPECT_EQ(r->Indices, expectedIndices) << threads << " threads";
        const size_t triangles = expectedIndices.size() / 3;
        EXPECT_TRUE(ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, triangles).Ok());
        EXPECT_TRUE(ObjFile::ParseObj({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, triangles - 1)
                        .Is(ErrorKind::TooLarge));
    }
}

}  // namespace
