/*
 * Turns large arrays of a call into headed frames, leaving numbered markers in its JSON text.
 * While an object lives it is its thread's current call, so code writing arguments finds it
 * through Current. AppendListing reads the stored frames and so must run before TakeFrames empties
 * them.
 */
#include "platform/CallAttachments.h"

#include <cstring>

namespace Kelmora::Platform {

namespace {
thread_local CallAttachments* current = nullptr;

void PutU32(std::byte* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
} // namespace

CallAttachments::CallAttachments(std::uint32_t seq) : seq_(seq), outer_(current) { current = this; }

// Nested calls must end in reverse order of creation, or current would point at the wrong one.
CallAttachments::~CallAttachments() { current = outer_; }

CallAttachments* CallAttachments::Current() { return current; }

std::span<std::byte> CallAttachments::Add(std::string& out, std::size_t bytes) {
    if (bytes < MinBytes || tooLarge_) return {};
    // Subtracting cannot wrap, as total_ never exceeds MaxTotalBytes, while total_ + bytes could
    // overflow.
    if (frames_.size() >= MaxFrames || bytes > MaxTotalBytes - total_) {
        tooLarge_ = true;
        return {};
    }
    auto index = static_cast<std::uint32_t>(frames_.size());
    // Not zeroed: the caller writes every byte next.
    BinaryFrame frame{std::make_shared_for_overwrite<std::byte[]>(HeaderBytes + bytes), HeaderBytes + bytes};
    PutU32(frame.Bytes.get(), seq_);
    PutU32(frame.Bytes.get() + 4, index);
    // The copy shares the buffer, so the returned span stays valid when frames_ grows.
    frames_.push_back(frame);
    total_ += bytes;
    out += "{\"__kelBin\":";
    out += std::to_string(index);
    out += '}';
    return {frame.Bytes.get() + HeaderBytes, bytes};
}

void CallAttachments::AppendListing(std::string& out) const {
    out += ",\"bin\":{\"s\":";
    out += std::to_string(seq_);
    out += ",\"n\":[";
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(frames_[i].Size - HeaderBytes);
    }
    out += "]}";
}

std::vector<BinaryFrame> CallAttachments::TakeFrames() {
    std::vector<BinaryFrame> out = std::move(frames_);
    frames_.clear();
    total_ = 0;
    return out;
}

} // namespace Kelmora::Platform
