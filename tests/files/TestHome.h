/*
 * Gives each test its own KELMORA_HOME in the temp folder and removes it afterwards; two random
 * numbers in the name keep parallel runs apart.
 */
#pragma once
// A fresh temporary KELMORA_HOME for each test that touches the file system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempHomeTest : public ::testing::Test {
protected:
    std::filesystem::path home;

    void SetUp() override {
        std::random_device rd;
        home = std::filesystem::temp_directory_path() /
               ("kelmora-files-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(home);
        setenv("KELMORA_HOME", home.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The owner's rights go back on first, because a home left without them could not be
        // emptied. With ec neither call throws, so a failed clean-up does not fail the test.
        std::filesystem::permissions(home, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(home, ec);
    }

    static std::string ReadAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const std::filesystem::path& p, const std::string& data) {
        std::ofstream out(p, std::ios::binary);
        out << data;
    }
};
