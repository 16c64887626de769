// A file written piece by piece is still written atomically: a producer that
// fails or throws part way leaves the old file and no temporary file.
#include "files/AtomicWrite.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string_view>

using namespace Kelmora;
using namespace Kelmora::Services;

namespace {

class StreamedWriteTest : public TempHomeTest {
protected:
    // Counts the direct entries of home, so a temporary file left beside the target would show up
    // as a second one.
    size_t Entries() const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(home)) (void)e, ++n;
        return n;
    }
    static std::span<const uint8_t> Piece(std::string_view s) {
        return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
    }
};

TEST_F(StreamedWriteTest, PiecesArriveInOrderAndFailuresKeepTheOldFile) {
    const auto path = home / "mesh.obj";
    ASSERT_TRUE(WriteFileAtomicStreamed(path, [](const ByteSink& sink) -> Status {
        // The empty piece is accepted and adds nothing; a refused piece ends the producer with the
        // sink's own status.
        for (std::string_view piece : {"v 1 2 3\n", "", "f 1 1 1\n"})
            if (Status s = sink(Piece(piece)); !s) return s;
        return {};
    }));
    EXPECT_EQ(ReadAll(path), "v 1 2 3\nf 1 1 1\n");

    Status failed = WriteFileAtomicStreamed(path, [](const ByteSink& sink) -> Status {
        // A piece goes through before the failure, so there is partial output to discard. The
        // producer's error kind and message reach the caller unchanged.
        if (Status s = sink(Piece("half")); !s) return s;
        return Fail(ErrorKind::InvalidData, "bad mesh");
    });
    EXPECT_TRUE(failed.Is(ErrorKind::InvalidData));
    EXPECT_EQ(failed.Message(), "bad mesh");
    // An exception passes through to the caller instead of becoming a Status, and the cleanup has
    // to happen on that path too.
    EXPECT_THROW((void)WriteFileAtomicStreamed(path, [](const ByteSink& sink) -> Status {
        (void)sink(Piece("half"));
        throw std::bad_alloc();
    }), std::bad_alloc);
    EXPECT_EQ(ReadAll(path), "v 1 2 3\nf 1 1 1\n");
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
