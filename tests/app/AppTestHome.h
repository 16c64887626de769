/*
 * Gives each test a randomly named home directory under the system's temporary folder, points
 * KELMORA_HOME at it before the test body runs, and deletes it afterwards.
 */
#pragma once
// A fresh KELMORA_HOME per test, and small file helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace Kelmora::Testing {

class AppHomeTest : public ::testing::Test {
protected:
    std::filesystem::path home;
    AppHomeTest() {
        std::random_device rd;
        home = std::filesystem::temp_directory_path() / ("kelmora-app-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(home);
        // The final 1 overwrites the value an earlier test in the same process has set.
        setenv("KELMORA_HOME", home.c_str(), 1);
    }
    ~AppHomeTest() override {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, since an exception
        // leaving a destructor would end the test run.
        std::filesystem::remove_all(home, ec);
    }
    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace Kelmora::Testing
