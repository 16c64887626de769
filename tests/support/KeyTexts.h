#pragma once
// Texts that are their own keys, the arguments after bars ("print.fitted|180|120"): a test sees
// which text a command asked for and with what.
#include "ports/TextsPort.h"

#include <string>

namespace Kelmora::Testing {

struct KeyTexts final : Services::TextsPort {
    std::string_view Text(std::string_view key) const override { return key; }
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const override {
        std::string s(key);
        for (auto a : args) s += "|" + std::string(a);
        return s;
    }
};

}  // namespace Kelmora::Testing
