#pragma once
// Texts in the interface language for commands that must not know where they come from; the
// localisation service implements it.
#include <initializer_list>
#include <string>
#include <string_view>

namespace Kelmora::Services {

class TextsPort {
public:
    virtual ~TextsPort() = default;
    // The text of key (the key itself when no table has it).
    virtual std::string_view Text(std::string_view key) const = 0;
    // The text with {0}, {1}, ... replaced by args.
    virtual std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const = 0;
};

}  // namespace Kelmora::Services
