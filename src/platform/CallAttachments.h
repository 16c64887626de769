#pragma once
// Large byte arrays of one call, sent as binary WebSocket frames after the call's JSON text instead
// of as Base64 inside it. The JSON keeps its form; an array that travels apart is written as the
// marker {"__kelBin":k} (the k-th frame), and the text lists the frames: "bin":{"s":seq,"n":[bytes..]}.
// Each frame starts with an 8-byte header (seq, k; little-endian 32-bit) that ties it to its call,
// followed by the bytes. The page reassembles the call before running it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Kelmora::Platform {

// One binary frame as it goes on the wire (header and bytes).
struct BinaryFrame {
    std::shared_ptr<std::byte[]> Bytes;
    std::size_t Size = 0;
    std::span<const std::byte> View() const { return {Bytes.get(), Size}; }
};

class CallAttachments {
public:
    // Arrays smaller than this stay in the text: a frame costs more than it saves.
    static constexpr std::size_t MinBytes = std::size_t(64) << 10;
    // Bounds of one call: the page refuses more, so they are never sent.
    static constexpr std::size_t MaxFrames = 16;
    static constexpr std::size_t MaxTotalBytes = std::size_t(512) << 20;
    static constexpr std::size_t HeaderBytes = 8;

    explicit CallAttachments(std::uint32_t seq);
    ~CallAttachments();
    CallAttachments(const CallAttachments&) = delete;
    CallAttachments& operator=(const CallAttachments&) = delete;

    // The call whose arguments are being written on this thread, or null when the page takes text only.
    static CallAttachments* Current();

    // A new frame of `bytes` bytes to fill, its marker appended to out; an empty span (nothing
    // appended) when the array is small enough for the text. Past the bounds it also answers an
    // empty span and marks the call TooLarge: the call is then refused before anything is sent.
    std::span<std::byte> Add(std::string& out, std::size_t bytes);

    bool TooLarge() const { return tooLarge_; }
    bool Empty() const { return frames_.empty(); }
    std::uint32_t Seq() const { return seq_; }
    // ,"bin":{...} for the call's text.
    void AppendListing(std::string& out) const;
    std::vector<BinaryFrame> TakeFrames();

private:
    std::uint32_t seq_;
    std::size_t total_ = 0;
    bool tooLarge_ = false;
    std::vector<BinaryFrame> frames_;
    CallAttachments* outer_;
};

// Writes an array of `bytes` bytes: as a frame of the call being written when it is large and the
// page takes frames (fill writes the bytes into the frame), else fallback() writes it into the text.
template <class Fill, class Fallback>
void AppendBytesOrText(std::string& out, std::size_t bytes, Fill&& fill, Fallback&& fallback) {
    if (auto* call = CallAttachments::Current()) {
        std::span<std::byte> frame = call->Add(out, bytes);
        if (!frame.empty()) {
            fill(frame);
            return;
        }
        if (call->TooLarge()) return;
    }
    fallback();
}

} // namespace Kelmora::Platform
