#pragma once
// One row of a typed drop-down: its label, the value it stands for, and whether it is a group heading.
#include <memory>
#include <string>
#include <vector>

namespace Kelmora::Components {

template <class TValue>
struct DropdownItem {
    std::string Label;
    TValue Value{};
    bool IsHeader = false;

    bool operator==(const DropdownItem&) const = default;
};

// Rows are shared, not copied: the fixed tables are built once and every drop-down points at them.
template <class TValue>
using DropdownItems = std::shared_ptr<const std::vector<DropdownItem<TValue>>>;

template <class TValue>
DropdownItems<TValue> MakeItems(std::vector<DropdownItem<TValue>> rows) {
    return std::make_shared<const std::vector<DropdownItem<TValue>>>(std::move(rows));
}

}  // namespace Kelmora::Components
