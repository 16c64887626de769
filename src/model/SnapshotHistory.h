#pragma once
// The undo and redo lists of an editor that keeps whole snapshots of what it edits: each step has
// an optional name (the profile editor lists its steps by name), and past the limit the oldest
// step goes.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kelmora {

template <class T>
struct HistoryStep {
    std::string Label;
    T State;  // before the step (undo list) or after it (redo list)
    friend bool operator==(const HistoryStep&, const HistoryStep&) = default;
};

template <class T>
class SnapshotHistory {
public:
    using Step = HistoryStep<T>;

    explicit SnapshotHistory(std::size_t limit) : limit_(limit) {}

    // Records the state before a step; a new step ends the way forward.
    void Push(T before, std::string label = {}) {
        undo_.push_back({std::move(label), std::move(before)});
        if (undo_.size() > limit_) undo_.erase(undo_.begin());
        redo_.clear();
    }
    // The state to go back to, nothing when there is none. current() is taken only then and kept
    // for Redo under the step's name.
    template <class Current>
    std::optional<T> Undo(Current&& current) {
        return Move(undo_, redo_, current);
    }
    template <class Current>
    std::optional<T> Redo(Current&& current) {
        return Move(redo_, undo_, current);
    }
    // One step back with no way forward (an editor without redo).
    std::optional<T> Drop() {
        if (undo_.empty()) return std::nullopt;
        T state = std::move(undo_.back().State);
        undo_.pop_back();
        return state;
    }
    void Clear() {
        undo_.clear();
        redo_.clear();
    }

    const std::vector<Step>& UndoList() const { return undo_; }
    const std::vector<Step>& RedoList() const { return redo_; }

private:
    template <class Current>
    static std::optional<T> Move(std::vector<Step>& from, std::vector<Step>& to, Current& current) {
        if (from.empty()) return std::nullopt;
        Step step = std::move(from.back());
        from.pop_back();
        to.push_back({std::move(step.Label), current()});
        return std::move(step.State);
    }

    std::size_t limit_;
    std::vector<Step> undo_, redo_;
};

}  // namespace Kelmora
